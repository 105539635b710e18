/*
 * Drives an action's life: startWithTarget binds and resets it, step turns time into
 * update(progress), and stop clears the target, after which steps do nothing.
 */
#include "engine/action/Action.h"

#include "engine/scene/Node.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_originalTarget = target;
    m_done = false;
}

void Action::stop() {
    // m_originalTarget stays, because ActionManager looks actions up by it.
    m_target = nullptr;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
}

void ActionInterval::step(double dt) {
    if (m_done || !m_target) return;
    m_elapsed += dt;
    if (m_elapsed >= m_duration - kActionTimeEpsilon) {
        // Set before update(1), so a restart from within that call is not marked done afterwards.
        m_done = true;
        update(1);
    } else {
        update(m_elapsed / m_duration);
    }
}

void ActionInstant::step(double) {
    if (m_done || !m_target) return;
    m_done = true;
    update(1);
}

}  // namespace eng
