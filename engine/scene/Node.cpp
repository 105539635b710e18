/*
 * Keeps a tree of retained children and passes transforms, opacity, colour and life-cycle calls
 * down it. Adding a child links it, derives its displayed values and, if the parent is running,
 * enters it at once; removing reverses this, with the exit calls made while the parent link still
 * stands. Sorting is lazy: changes only set dirty flags, and the next visit or getChildren puts
 * the list in order. Timers and actions live in the Director's scheduler and action manager, keyed
 * by node, and are paused and resumed as the node exits and enters.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Log.h"

namespace eng {

namespace {
// Global so that re-ordered nodes count as the newest arrival wherever they are.
uint64_t s_arrivalCounter = 0;

// Adding 127 rounds to the nearest value instead of down: 100 * 130 = 13000 gives 13127 / 255 =
// 51, where plain division would give 50. A factor of 255 leaves the other value unchanged.
uint8_t multiply(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}
}  // namespace

Node::Node() : m_arrival(++s_arrivalCounter) {}

Node* Node::create() {
    return createWithInit<Node>();
}

bool Node::init() {
    return true;
}

Node::~Node() {
    // Children outlive us only if someone else holds them; they must not point back at us.
    for (auto& c : m_children) c->m_parent = nullptr;
    // The update callback made by scheduleUpdate captures this as a plain pointer, so
    // registrations must go before the object does. Peeking allows for a node that is destroyed
    // when there is no Director.
    if (Director* d = Director::peekInstance()) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

// ---------------------------------------------------------------- tree

void Node::addChild(Node* child) {
    // Keeps the z-order the child already has; a null child is passed on so that insertChild
    // reports it.
    addChild(child, child ? child->m_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->m_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->m_name = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    if (!child) {
        ENG_LOGE("Node", "addChild: null child ignored");
        return;
    }
    if (child->m_parent) {
        ENG_LOGE("Node", "addChild: node already has a parent; ignored");
        return;
    }
    // The walk starts at this node, so adding a node to itself is refused too. A cycle would make
    // visit and the opacity and colour updates recurse without end.
    for (const Node* p = this; p; p = p->m_parent) {
        if (p == child) {
            ENG_LOGE("Node", "addChild: a node cannot become its own descendant; ignored");
            return;
        }
    }
    child->m_localZOrder = z;
    child->m_arrival = ++s_arrivalCounter;
    child->m_parent = this;
    m_children.emplace_back(child);
    // The child is appended whatever its z-order; the sort is left until the order is next needed,
    // so adding many children costs one sort.
    m_childrenDirty = true;
    m_viewDirty = true;
    // Done before onEnter, so the child's handler already sees the inherited opacity and colour.
    child->updateDisplayedOpacity(cascadedOpacity());
    child->updateDisplayedColor(cascadedColor());
    // A child added before the parent's transition has finished gets only onEnter here; the
    // parent's own onEnterTransitionDidFinish reaches it later.
    if (m_running) {
        child->onEnter();
        if (m_transitionFinished) child->onEnterTransitionDidFinish();
    }
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::detachChild(std::size_t index, bool cleanup) {
    // Keep the child alive through its exit notifications.
    RefPtr<Node> child = m_children[index];
    // Exit and clean-up run while m_parent is still set, so handlers can reach the parent. Without
    // clean-up, timers and actions are merely paused by onExit and resume when the node is entered
    // again.
    if (child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The notifications may have changed the list; find the child again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // A handler may already have removed this child, in which case there is nothing left to erase.
    // Erasing keeps the remaining order, so only the pointer view becomes stale, not the sort.
    if (it != m_children.end()) m_children.erase(it);
    child->m_parent = nullptr;
    // A detached node shows its own values, as a root does, and its subtree is recomputed to
    // match.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::WHITE);
    m_viewDirty = true;
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!m_children.empty()) detachChild(m_children.size() - 1, cleanup);
}

void Node::sortChildrenIfNeeded() const {
    if (!m_childrenDirty) return;
    // Arrival numbers are unique, so equal z-orders still have a definite order: (z 0, arrival 5),
    // (z 0, arrival 3), (z -1, arrival 9) sorts to arrivals 9, 3, 5.
    std::stable_sort(m_children.begin(), m_children.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_arrival < b->m_arrival;
    });
    m_childrenDirty = false;
    m_viewDirty = true;
}

const std::vector<Node*>& Node::getChildren() const {
    // Has to come before the view test, because a sort marks the view dirty as well.
    sortChildrenIfNeeded();
    if (m_viewDirty) {
        m_childView.clear();
        m_childView.reserve(m_children.size());
        for (const auto& c : m_children) m_childView.push_back(c.get());
        m_viewDirty = false;
    }
    return m_childView;
}

Node* Node::getChildByTag(int tag) const {
    // With duplicate tags the lowest z-order wins, then the oldest arrival.
    for (Node* c : getChildren())
        if (c->m_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->m_name == name) return c;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    m_localZOrder = z;
    // Renewed even when z is unchanged, so setting the same value again moves the node above its
    // siblings of that z-order. The list itself is not touched until the next sort.
    m_arrival = ++s_arrivalCounter;
    if (m_parent) m_parent->m_childrenDirty = true;
}

// ---------------------------------------------------------------- geometry

void Node::setPosition(const Vec2& p) {
    m_position = p;
}

Vec2 Node::anchorInPoints() const {
    if (m_ignoreAnchor) return Vec2::ZERO;
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

// The rightmost factor acts first: a point is shifted by the anchor, scaled, rotated, then moved
// to the position. With position (300, 200), size 100 x 50, anchor (0.5, 0.5) and scale 2, the
// corner (0, 0) goes to (-50, -25), (-100, -50) and finally (200, 150). Factors that would change
// nothing are skipped.
AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 a = anchorInPoints();
    AffineTransform t = AffineTransform::translation(m_position.x, m_position.y);
    if (m_rotation != 0) t = t * AffineTransform::rotationClockwise(m_rotation);
    if (m_scaleX != 1 || m_scaleY != 1) t = t * AffineTransform::scaling(m_scaleX, m_scaleY);
    if (a.x != 0 || a.y != 0) t = t * AffineTransform::translation(-a.x, -a.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so its transform applies after those of the nodes
    // below it.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    // Covers this node's content only; children that reach outside it are not counted.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// ---------------------------------------------------------------- appearance

void Node::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    // A root has no parent to inherit from, so it is treated as if under a fully opaque one.
    updateDisplayedOpacity(m_parent ? m_parent->cascadedOpacity() : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // For example, opacity 128 under a parent showing 128 gives 64. Children then inherit 64, or
    // 255 if this node's opacity cascade is off.
    m_displayedOpacity = multiply(m_opacity, parentOpacity);
    for (auto& c : m_children) c->updateDisplayedOpacity(cascadedOpacity());
}

void Node::setColor(const Color3B& color) {
    m_color = color;
    updateDisplayedColor(m_parent ? m_parent->cascadedColor() : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    m_displayedColor = {multiply(m_color.r, parentColor.r), multiply(m_color.g, parentColor.g),
                        multiply(m_color.b, parentColor.b)};
    for (auto& c : m_children) c->updateDisplayedColor(cascadedColor());
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    m_cascadeOpacity = enabled;
    // The switch affects only what children inherit; this node's own displayed opacity stays as it
    // was.
    for (auto& c : m_children) c->updateDisplayedOpacity(cascadedOpacity());
}

void Node::setCascadeColorEnabled(bool enabled) {
    m_cascadeColor = enabled;
    for (auto& c : m_children) c->updateDisplayedColor(cascadedColor());
}

// ---------------------------------------------------------------- life cycle

void Node::onEnter() {
    m_transitionFinished = false;
    // Set before the children enter, so that a child added by one of their handlers is entered by
    // insertChild.
    m_running = true;
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    // Children added by a child's onEnter enter through addChild; iterate over a snapshot.
    const std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    // The snapshot holds references, so a child removed by a sibling's handler stays alive during
    // the loop. The test skips such a child, and one that has already been entered.
    for (const auto& c : children)
        if (c->m_parent == this && !c->m_running) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    // Set before the loop: a child added by a handler from now on is missing from the snapshot and
    // gets its notification from insertChild instead.
    m_transitionFinished = true;
    const std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (const auto& c : children)
        if (c->m_parent == this && c->m_running) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    const std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (const auto& c : children)
        if (c->m_parent == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    Director* d = Director::getInstance();
    // Pausing, not removing, keeps timers and actions for the next onEnter; removing them is the
    // job of cleanup.
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    m_running = false;
    m_transitionFinished = false;
    const std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (const auto& c : children)
        if (c->m_parent == this && c->m_running) c->onExit();
}

// Independent of the running state, and no parent test is made: every child in the snapshot is
// cleaned even if a sibling's cleanup detached it. Event listeners are left alone here; the
// destructor removes them.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    const std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (const auto& c : children) c->cleanup();
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) {
        ENG_LOGE("Node", "runAction: null action ignored");
        return nullptr;
    }
    // The last argument adds the action paused when the node is not running; onEnter then resumes
    // it. The timer methods below follow the same rule.
    Director::getInstance()->getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // An action that belongs to another node is ignored, so a caller cannot stop it through the
    // wrong node.
    if (action && action->getOriginalTarget() == this)
        Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---------------------------------------------------------------- timers

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, key, interval, repeat, delay,
                                                      !m_running);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval) {
    schedule(std::move(callback), key, interval, Scheduler::REPEAT_FOREVER, 0);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // With zero interval and zero repeats, the delay alone decides when the single call comes.
    schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::scheduleUpdate() {
    // The call to update is virtual, so a derived class only needs to override it. The captured
    // pointer is not a reference, so this timer does not keep the node alive.
    Director::getInstance()->getScheduler()->scheduleUpdate(
        this, [this](float dt) { update(dt); }, !m_running);
}

void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

// ---------------------------------------------------------------- drawing

void Node::draw(Renderer&, const AffineTransform&, uint8_t) {}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Hiding stops only the drawing of the subtree; the life-cycle methods do not look at
    // m_visible, so its timers and actions go on.
    if (!m_visible) return;
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    sortChildrenIfNeeded();
    // Drawing must not change the tree, so the children can be walked in place.
    std::size_t i = 0;
    // The index is shared by both loops. As the list is sorted, negative z-orders come first: with
    // z-orders -1, 0 and 2, this loop draws the first and stops at i = 1, the node draws itself,
    // and the last loop takes the other two on top.
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i)
        m_children[i]->visit(renderer, world);
    draw(renderer, world, m_displayedOpacity);
    for (; i < m_children.size(); ++i) m_children[i]->visit(renderer, world);
}

}  // namespace eng
