/*
 * Builds longer actions out of parts by turning one clock into progress for each part. Sequence,
 * Spawn and Repeat are intervals whose update(t) converts t back to seconds; RepeatForever has no
 * end and keeps its own time in step(). A part goes through startWithTarget, update and stop, and
 * gets update(1) when its time is up. That update may stop the composite itself, which clears
 * m_target, so m_target is checked again before going on.
 */
#include "engine/action/CompositeActions.h"

#include <algorithm>

#include "engine/platform/Log.h"

namespace eng {

namespace {
std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& actions, const char* what) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : actions) {
        if (a)
            out.push_back(a);
        else
            ENG_LOGE("Action", "%s: null action skipped", what);
    }
    return out;
}
double sumOfDurations(const std::vector<FiniteTimeAction*>& actions) {
    double sum = 0;
    for (FiniteTimeAction* a : actions)
        if (a) sum += a->getDuration();
    return sum;
}
double maxOfDurations(const std::vector<FiniteTimeAction*>& actions) {
    double m = 0;
    for (FiniteTimeAction* a : actions)
        if (a) m = std::max(m, a->getDuration());
    return m;
}
}  // namespace

// ---------------------------------------------------------------- Sequence

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions) : ActionInterval(sumOfDurations(actions)) {
    // Example: durations 0.5, 0 and 0.3 give starts 0, 0.5 and 0.5 and a total of 0.8.
    double start = 0;
    for (FiniteTimeAction* a : actions) {
        m_actions.emplace_back(a);
        m_starts.push_back(start);
        start += a->getDuration();
    }
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence(withoutNulls(actions, "Sequence"));
    s->autorelease();
    return s;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Steps start only when their turn comes, so each reads the node's state as the previous one
    // left it.
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop() {
    // At most the current step is running; earlier ones were stopped as they finished and later
    // ones have not started.
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(double t) {
    // With steps of 0.5, 0 and 0.3 and t = 0.75, now is 0.6: the first two finish if they had not
    // yet, and the third gets 0.1 / 0.3, about 0.33.
    const double now = t >= 1 ? m_duration : t * m_duration;
    while (m_target && m_current < m_actions.size()) {
        FiniteTimeAction* a = m_actions[m_current].get();
        const double start = m_starts[m_current], d = a->getDuration();
        if (!m_currentStarted) {
            a->startWithTarget(m_target);
            m_currentStarted = true;
        }
        // t >= 1 finishes all remaining steps, whatever the rounding of the summed starts.
        if (t >= 1 || now >= start + d - kActionTimeEpsilon) {
            a->update(1);
            // The step may have stopped this sequence (remove-self with clean-up, stopAllActions...).
            if (!m_target) return;
            a->stop();
            m_currentStarted = false;
            ++m_current;
            continue;
        }
        // A step of zero length has taken the branch above, so d is positive here.
        a->update((now - start) / d);
        return;
    }
}

// ---------------------------------------------------------------- Spawn

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions) : ActionInterval(maxOfDurations(actions)) {
    for (FiniteTimeAction* a : actions) m_actions.emplace_back(a);
    m_finished.assign(m_actions.size(), false);
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn(withoutNulls(actions, "Spawn"));
    s->autorelease();
    return s;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    // All parts start together, and so read the node before update() lets one of them change it.
    for (auto& a : m_actions) a->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < m_actions.size(); ++i)
        if (!m_finished[i]) m_actions[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(double t) {
    // Example: with parts of 0.2 and 0.5 and now at 0.3, the first gets update(1) and is marked
    // finished, and the second gets 0.6.
    const double now = t >= 1 ? m_duration : t * m_duration;
    for (std::size_t i = 0; i < m_actions.size() && m_target; ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* a = m_actions[i].get();
        const double d = a->getDuration();
        if (t >= 1 || now >= d - kActionTimeEpsilon) {
            a->update(1);
            if (!m_target) return;
            a->stop();
            m_finished[i] = true;
        } else {
            a->update(now / d);
        }
    }
}

// ---------------------------------------------------------------- Repeat

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action ? action->getDuration() * times : 0),
      m_inner(action),
      m_times(action ? times : 0) {}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    // A null action still yields an object, with zero runs, which is done in its first step.
    if (!action) ENG_LOGE("Action", "Repeat: null action");
    auto* r = new Repeat(action, times);
    r->autorelease();
    return r;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_count = 0;
    m_innerStarted = false;
}

void Repeat::stop() {
    if (m_innerStarted) m_inner->stop();
    m_innerStarted = false;
    ActionInterval::stop();
}

void Repeat::update(double t) {
    const double now = t >= 1 ? m_duration : t * m_duration;
    // m_inner can be null only when m_times is 0, so it is not read then.
    const double d = m_times ? m_inner->getDuration() : 0;
    // Example: three runs of 0.5 and t = 0.5 make now 0.75; run 0 finishes, then run 1 starts from
    // the node's new state and gets 0.25 / 0.5 = 0.5.
    while (m_target && m_count < m_times) {
        if (!m_innerStarted) {
            m_inner->startWithTarget(m_target);
            m_innerStarted = true;
        }
        const double start = d * m_count;
        if (t >= 1 || now >= start + d - kActionTimeEpsilon) {
            m_inner->update(1);
            if (!m_target) return;
            m_inner->stop();
            m_innerStarted = false;
            ++m_count;
            continue;
        }
        m_inner->update((now - start) / d);
        return;
    }
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    // Unlike Repeat, this returns null, because startWithTarget() and step() use m_inner
    // unchecked.
    if (!action) {
        ENG_LOGE("Action", "RepeatForever: null action");
        return nullptr;
    }
    auto* r = new RepeatForever(action);
    r->autorelease();
    return r;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_inner->startWithTarget(target);
    m_innerStarted = true;
}

void RepeatForever::stop() {
    if (m_innerStarted) m_inner->stop();
    m_innerStarted = false;
    Action::stop();
}

void RepeatForever::step(double dt) {
    if (!m_target) return;
    // Example: with runs of 0.5 and 1.2 elapsed, two runs finish, 0.2 is left, and the third gets
    // progress 0.4.
    m_elapsed += dt;
    const double d = m_inner->getDuration();
    while (m_target) {
        if (!m_innerStarted) {
            m_inner->startWithTarget(m_target);
            m_innerStarted = true;
        }
        if (d <= kActionTimeEpsilon) {
            // A run without length happens once per frame rather than endlessly within one.
            m_inner->update(1);
            if (!m_target) return;
            m_inner->stop();
            m_innerStarted = false;
            m_elapsed = 0;
            return;
        }
        if (m_elapsed >= d - kActionTimeEpsilon) {
            m_inner->update(1);
            if (!m_target) return;
            m_inner->stop();
            m_innerStarted = false;
            // The tolerance can end a run up to 1e-5 early, and max keeps that from leaving a
            // negative time.
            m_elapsed = std::max(0.0, m_elapsed - d);
            continue;
        }
        m_inner->update(m_elapsed / d);
        return;
    }
}

}  // namespace eng
