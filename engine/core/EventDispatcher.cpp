/*
 * Sends touches, keys and named events to registered listeners, synchronously and in a fixed
 * order. A dispatch takes a snapshot from ordered, then asks hears again before each call, because
 * an earlier handler may have removed or disabled a later listener or taken its node out of the
 * scene. The snapshot holds references, so a listener removed midway stays alive until the
 * dispatch returns. Touches also carry state between calls: a claimed Began leaves an entry in
 * m_touches, and the later phases of that id go to its claimers alone.
 */
#include "engine/core/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
bool inTransition() {
    const Director* d = Director::peekInstance();
    return d && d->isInTransition();
}

// Climbs from the node to its topmost ancestor and compares that with the running scene, so the
// cost grows with the node's depth. Without a Director or a running scene the answer is false.
bool inRunningScene(const Node* node) {
    if (!node || !node->isRunning()) return false;
    const Director* d = Director::peekInstance();
    const Scene* running = d ? d->getRunningScene() : nullptr;
    const Node* root = node;
    while (root->getParent()) root = root->getParent();
    return root == running;
}

// Drawing order of every node of the running scene: children with z < 0, the node, the other children.
void numberInDrawOrder(const Node* node, std::unordered_map<const Node*, int>& order, int& next) {
    const auto& children = node->getChildren();
    // The split needs the children already sorted by z, since the first loop stops at the first
    // child that is not negative. A scene with children a (z -1) and b (z 0) gives a 0, the scene
    // 1 and b 2, so touches reach b first, then the scene, then a.
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], order, next);
}
}  // namespace

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        ENG_LOGE("EventDispatcher", "scene-graph listener needs a listener and a node; ignored");
        return;
    }
    // A listener has room for one registration only: a second one would overwrite its node and
    // priority while the first entry still stood in the list. After removal it may be added again.
    if (listener->m_registered) {
        ENG_LOGE("EventDispatcher", "listener is already registered; ignored");
        return;
    }
    listener->m_node = node;
    listener->m_fixedPriority = 0;
    listener->m_registered = true;
    listener->m_serial = m_serial++;
    m_listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner) {
    // Zero is refused because ordered reads a priority of 0 as the mark of a scene-graph listener.
    if (!listener || priority == 0) {
        ENG_LOGE("EventDispatcher",
                 "fixed-priority listener needs a listener and a non-zero priority; ignored");
        return;
    }
    if (listener->m_registered) {
        ENG_LOGE("EventDispatcher", "listener is already registered; ignored");
        return;
    }
    listener->m_node = owner;
    listener->m_fixedPriority = priority;
    listener->m_registered = true;
    listener->m_serial = m_serial++;
    m_listeners.emplace_back(listener);
}

void EventDispatcher::unregister(EventListener* l) {
    l->m_registered = false;
    // Claims are dropped too, so a finger still down no longer reports to this listener. The touch
    // entry itself stays, perhaps with no claimers, until its Ended or Cancelled arrives.
    for (auto& [id, active] : m_touches)
        std::erase_if(active.claimedBy, [l](const RefPtr<EventListener>& c) { return c.get() == l; });
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end()) return;
    // Kept alive until this function returns: it may be the listener whose handler is running.
    RefPtr<EventListener> keep = *it;
    m_listeners.erase(it);
    unregister(keep.get());
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node) return;
    // These references keep the listeners alive past the erase below, so that unregister still
    // gets valid pointers.
    std::vector<RefPtr<EventListener>> removed;
    for (auto& l : m_listeners)
        if (l->m_node == node) removed.push_back(l);
    if (removed.empty()) return;
    std::erase_if(m_listeners, [node](const RefPtr<EventListener>& l) { return l->m_node == node; });
    for (auto& l : removed) unregister(l.get());
}

void EventDispatcher::removeAllEventListeners() {
    // Swapped out first: releasing a listener may release nodes that call back in here.
    std::vector<RefPtr<EventListener>> all;
    all.swap(m_listeners);
    m_touches.clear();
    for (auto& l : all) l->m_registered = false;
}

bool EventDispatcher::hears(const EventListener* l) const {
    if (!l->m_registered || !l->m_enabled) return false;
    // Only a fixed-priority listener without an owner hears regardless of the scene; the others
    // depend on where their node is.
    if (l->m_fixedPriority != 0 && !l->m_node) return true;
    return inRunningScene(l->m_node);
}

std::vector<RefPtr<EventListener>> EventDispatcher::ordered(EventListener::Type type,
                                                            const std::string* customName) const {
    std::vector<RefPtr<EventListener>> negative, sceneGraph, positive;
    for (const auto& l : m_listeners) {
        if (l->m_type != type || !hears(l.get())) continue;
        // A name is passed only together with Type::Custom, and the type test above has already
        // run, which is what makes this cast valid.
        if (customName && static_cast<const EventListenerCustom*>(l.get())->getEventName() != *customName)
            continue;
        if (l->m_fixedPriority < 0)
            negative.push_back(l);
        else if (l->m_fixedPriority > 0)
            positive.push_back(l);
        else
            sceneGraph.push_back(l);
    }
    auto byPriority = [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
        return a->m_fixedPriority < b->m_fixedPriority;
    };
    std::stable_sort(negative.begin(), negative.end(), byPriority);
    std::stable_sort(positive.begin(), positive.end(), byPriority);
    // Numbering walks the whole running scene, so it is skipped when there are no two listeners to
    // compare.
    if (sceneGraph.size() > 1) {
        std::unordered_map<const Node*, int> order;
        int next = 0;
        if (const Director* d = Director::peekInstance(); d && d->getRunningScene())
            numberInDrawOrder(d->getRunningScene(), order, next);
        std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
                         [&order](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
                             // The higher number was drawn later and lies in front, so it comes
                             // first. Listeners on the same node compare equal and keep their
                             // order of registration thanks to the stable sort.
                             return order[a->m_node] > order[b->m_node];
                         });
    }
    std::vector<RefPtr<EventListener>> all;
    all.reserve(negative.size() + sceneGraph.size() + positive.size());
    for (auto* part : {&negative, &sceneGraph, &positive}) all.insert(all.end(), part->begin(), part->end());
    return all;
}

bool EventDispatcher::dispatchTouch(TouchPhase phase, Vec2 designPoint, int touchId) {
    // The observer runs before delivery, so it also sees touches that a transition then discards.
    // The cancellation that deliverTouch makes up for a repeated Began does not pass through here
    // and is not reported.
    if (m_inputObserver) {
        InputEvent e;
        e.kind = InputEvent::Kind::Touch;
        e.phase = phase;
        e.point = designPoint;
        e.touchId = touchId;
        m_inputObserver(e);
    }
    return deliverTouch(phase, designPoint, touchId);
}

bool EventDispatcher::deliverTouch(TouchPhase phase, Vec2 designPoint, int touchId) {
    if (phase == TouchPhase::Began) {
        // Only Began is stopped here. Moves and ends of a touch claimed earlier go on below, where
        // hears decides for each claimer.
        if (inTransition()) return false;
        if (m_touches.count(touchId)) {
            ENG_LOGW("EventDispatcher", "touch %d began again before it ended; cancelling the first",
                     touchId);
            // The first touch is cancelled at its last known location, so its claimers get a
            // closing call before the id is used again.
            deliverTouch(TouchPhase::Cancelled, m_touches[touchId].touch->getLocation(), touchId);
        }
        ActiveTouch active;
        active.touch = Touch::create(touchId, designPoint);
        Event event(Event::Type::Touch);
        for (const auto& l : ordered(EventListener::Type::TouchOneByOne, nullptr)) {
            if (!hears(l.get())) continue;
            auto* t = static_cast<EventListenerTouchOneByOne*>(l.get());
            event.setCurrentTarget(t->m_node);
            const bool claimed = t->onTouchBegan && t->onTouchBegan(active.touch.get(), &event);
            // A handler may remove its own listener and still return true. This touch is not in
            // m_touches yet, so unregister could not strip the claim, and it must not be added
            // here.
            if (claimed && t->m_registered) active.claimedBy.push_back(l);
            // Swallowing takes effect only together with a claim; a swallowing listener that
            // returns false lets the touch through to the next one.
            if ((claimed && t->isSwallowTouches()) || event.isStopped()) break;
        }
        const bool claimed = !active.claimedBy.empty();
        // An unclaimed touch is not stored, so its later moves and end find no entry and return
        // false.
        if (claimed) m_touches[touchId] = std::move(active);
        return claimed;
    }

    auto found = m_touches.find(touchId);
    if (found == m_touches.end()) return false;
    RefPtr<Touch> touch = found->second.touch;
    touch->moveTo(designPoint);
    // Copied: handlers may remove listeners, which edits the claim list.
    const std::vector<RefPtr<EventListener>> claimedBy = found->second.claimedBy;
    // Erased before the handlers run, so a handler that starts a touch with the same id gets a
    // fresh entry. The local reference keeps the Touch alive meanwhile.
    if (phase != TouchPhase::Moved) m_touches.erase(found);
    Event event(Event::Type::Touch);
    for (const auto& l : claimedBy) {
        if (!hears(l.get())) continue;
        auto* t = static_cast<EventListenerTouchOneByOne*>(l.get());
        event.setCurrentTarget(t->m_node);
        const auto& handler = phase == TouchPhase::Moved   ? t->onTouchMoved
                              : phase == TouchPhase::Ended ? t->onTouchEnded
                                                           : t->onTouchCancelled;
        if (handler) handler(touch.get(), &event);
        if (event.isStopped()) break;
    }
    // True means the touch had an entry, even if no claimer could hear this phase.
    return true;
}

void EventDispatcher::dispatchKeyPressed(KeyCode key) {
    if (m_inputObserver) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyPressed;
        e.key = key;
        m_inputObserver(e);
    }
    dispatchKey(key, &EventListenerKeyboard::onKeyPressed);
}

void EventDispatcher::dispatchKeyReleased(KeyCode key) {
    if (m_inputObserver) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyReleased;
        e.key = key;
        m_inputObserver(e);
    }
    dispatchKey(key, &EventListenerKeyboard::onKeyReleased);
}

// The member pointer picks the pressed or the released callback, so both phases share the same
// order, transition check and stop rule.
void EventDispatcher::dispatchKey(KeyCode key, KeyHandler EventListenerKeyboard::*handler) {
    if (inTransition()) return;
    Event event(Event::Type::Keyboard);
    for (const auto& l : ordered(EventListener::Type::Keyboard, nullptr)) {
        if (!hears(l.get())) continue;
        auto* k = static_cast<EventListenerKeyboard*>(l.get());
        event.setCurrentTarget(k->m_node);
        if (k->*handler) (k->*handler)(key, &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    // There is no transition check as for touches and keys; hears alone filters, which lets
    // listeners without an owner receive custom events during a transition.
    for (const auto& l : ordered(EventListener::Type::Custom, &eventName)) {
        if (!hears(l.get())) continue;
        auto* c = static_cast<EventListenerCustom*>(l.get());
        event.setCurrentTarget(c->m_node);
        if (c->onEvent) c->onEvent(&event);
        if (event.isStopped()) break;
    }
}

}  // namespace eng
