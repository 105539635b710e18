/*
 * Applies one immediate change to the node or calls a function; progress is ignored, and a cleared
 * target makes update() do nothing.
 */
#include "engine/action/InstantActions.h"

#include "engine/scene/Node.h"

namespace eng {

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(double) {
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(double) {
    if (m_target) m_target->setVisible(false);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return autoreleased(new CallFunc(std::move(fn)));
}
void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    // Reset on each start so that a repeated run calls again.
    m_called = false;
}
void CallFunc::update(double) {
    if (m_called || !m_target) return;
    // Set before the call, so a nested update() cannot call twice.
    m_called = true;
    if (m_fn) m_fn();
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return autoreleased(new RemoveSelf(cleanup));
}
void RemoveSelf::update(double) {
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

}  // namespace eng
