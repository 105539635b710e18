/*
 * Passes its own progress, raised to m_rate, to an inner action that it starts and stops with
 * itself; the inner action's own step() is not called.
 */
#include "engine/action/EaseActions.h"

#include <cmath>

#include "engine/platform/Log.h"

namespace eng {

EaseIn::EaseIn(FiniteTimeAction* action, float rate)
    : ActionInterval(action->getDuration()), m_inner(action), m_rate(rate) {}

EaseIn* EaseIn::create(FiniteTimeAction* action, float rate) {
    if (!action) {
        ENG_LOGE("Action", "EaseIn: null action");
        return nullptr;
    }
    // Written as a negation so that NaN is caught as well.
    if (!(rate > 0)) {
        ENG_LOGW("Action", "EaseIn: rate %g is not positive; using 1", static_cast<double>(rate));
        rate = 1;
    }
    auto* e = new EaseIn(action, rate);
    e->autorelease();
    return e;
}

void EaseIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void EaseIn::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

void EaseIn::update(double t) {
    // Rate 2 turns 0.5 into 0.25.
    m_inner->update(t >= 1 ? 1.0 : std::pow(t, m_rate));
}

}  // namespace eng
