/*
 * Steps the actions of each node and keeps its lists usable while those actions add, stop or
 * remove things. m_byTarget owns one Element per node, and m_order holds raw pointers to the same
 * Elements in running order. While m_updating is set, removals only empty an entry or clear an
 * Element's target, so the running loop's pointers stay valid. compact() does the real erasing
 * once the loop has ended.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/platform/Log.h"
#include "engine/scene/Node.h"

namespace eng {

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second.get();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENG_LOGE("ActionManager", "addAction: null action or target ignored");
        return;
    }
    // An action has one target and one clock, so it can run only once at a time.
    // getOriginalTarget() can outlive stop(), so the list itself decides.
    if (const Element* running = find(action->getOriginalTarget())) {
        for (const Entry& entry : running->actions) {
            if (entry.action.get() == action) {
                ENG_LOGE("ActionManager", "addAction: the action already runs on a node; ignored");
                return;
            }
        }
    }
    Element* e = find(target);
    if (!e) {
        auto owned = std::make_unique<Element>();
        e = owned.get();
        e->target = target;
        // The argument counts only for a new Element; a node that already has one keeps its
        // current state.
        e->paused = paused;
        m_byTarget[target] = std::move(owned);
        m_order.push_back(e);
    }
    e->actions.push_back({RefPtr<Action>(action), m_serial++});
    action->startWithTarget(target);
}

void ActionManager::removeEntry(Element* e, std::size_t index) {
    // Taking the reference out keeps the action alive until stop() below, even when the erase
    // drops the list's last reference.
    RefPtr<Action> a = std::move(e->actions[index].action);
    if (m_updating) {
        e->dirty = true;
    } else {
        e->actions.erase(e->actions.begin() + static_cast<std::ptrdiff_t>(index));
        if (e->actions.empty()) dropElement(e);
    }
    // Stopped after it left the list, so a composite that is mid-step sees it has been stopped.
    if (a) a->stop();
}

void ActionManager::dropElement(Element* e) {
    auto it = m_byTarget.find(e->target);
    if (it == m_byTarget.end() || it->second.get() != e) return;
    std::unique_ptr<Element> owned = std::move(it->second);
    m_byTarget.erase(it);
    // A null target marks the Element as dead for loops still holding its pointer. During an
    // update it moves to m_graveyard, because m_order points at it until compact().
    owned->target = nullptr;
    if (m_updating) {
        m_graveyard.push_back(std::move(owned));
    } else {
        m_order.erase(std::find(m_order.begin(), m_order.end(), e));
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->getOriginalTarget());
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i].action.get() == action) {
            removeEntry(e, i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i].action && e->actions[i].action->getTag() == tag) {
            removeEntry(e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // The references move out first, so stop() runs on actions the manager no longer lists, when
    // the Element may already be destroyed.
    std::vector<RefPtr<Action>> stopped;
    for (auto& entry : e->actions)
        if (entry.action) stopped.push_back(std::move(entry.action));
    e->actions.clear();
    dropElement(e);
    for (auto& a : stopped) a->stop();
}

void ActionManager::removeAllActions() {
    // Targets are copied because each removal changes m_order.
    std::vector<Node*> targets;
    for (Element* e : m_order)
        if (e->target) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* e = find(target);
    if (!e) return nullptr;
    for (const auto& entry : e->actions)
        if (entry.action && entry.action->getTag() == tag) return entry.action.get();
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* e = find(target);
    if (!e) return 0;
    return static_cast<std::size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](const Entry& x) { return bool(x.action); }));
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t n = 0;
    for (const Element* e : m_order)
        if (e->target) n += getNumberOfRunningActionsInTarget(e->target);
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(double dt) {
    update(dt, m_serial);
}

void ActionManager::update(double dt, uint64_t serialMark) {
    m_updating = true;
    // Example: with a mark of 7, serials 0 to 6 step now, while an action added during the loop
    // gets 7 or more and waits.
    const uint64_t firstNew = serialMark;
    // Elements appended during the loop lie past count, and indexes are used because push_back can
    // reallocate m_order.
    const std::size_t count = m_order.size();
    for (std::size_t i = 0; i < count; ++i) {
        Element* e = m_order[i];
        if (!e->target || e->paused) continue;
        // Held so that an action removing its own node cannot destroy it mid-step.
        RefPtr<Node> keep(e->target);
        for (std::size_t j = 0; j < e->actions.size(); ++j) {
            // Checked before each action, since an earlier one may have paused the node or dropped
            // its Element.
            if (!e->target || e->paused) break;
            if (!e->actions[j].action || e->actions[j].serial >= firstNew) continue;
            RefPtr<Action> a = e->actions[j].action;
            a->step(dt);
            if (!e->target) break;
            // The step may have removed this action or changed the list, so the slot must still
            // hold it.
            if (a->isDone() && j < e->actions.size() && e->actions[j].action == a) removeEntry(e, j);
        }
    }
    m_updating = false;
    compact();
}

void ActionManager::compact() {
    for (Element* e : m_order) {
        if (!e->target || !e->dirty) continue;
        e->dirty = false;
        std::erase_if(e->actions, [](const Entry& x) { return !x.action; });
    }
    std::vector<Element*> empty;
    // Emptiness is judged only now, so a node whose last action ended and which got another in the
    // same frame keeps its Element.
    for (Element* e : m_order)
        if (e->target && e->actions.empty()) empty.push_back(e);
    for (Element* e : empty) {
        auto it = m_byTarget.find(e->target);
        m_graveyard.push_back(std::move(it->second));
        m_byTarget.erase(it);
        e->target = nullptr;
    }
    if (!m_graveyard.empty()) {
        // m_order must lose the dead pointers before clear() frees the Elements, as this test
        // reads target through them.
        std::erase_if(m_order, [](Element* e) { return e->target == nullptr; });
        m_graveyard.clear();
    }
}

}  // namespace eng
