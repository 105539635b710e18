/*
 * Runs per-frame callbacks and keyed timers from a single update call, the per-frame ones first.
 * Timers are identified by target and key; m_index finds the live ones, while m_timers owns them
 * and sets their order. Removing an entry only marks it while update is running, and compact frees
 * it afterwards, so the raw pointers held by the loops stay valid. Serial numbers keep whatever is
 * scheduled during a frame from running before the next one.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/platform/Log.h"

namespace eng {

void Scheduler::schedule(Callback callback, void* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!callback) {
        ENG_LOGE("Scheduler", "schedule '%s': empty callback ignored", key.c_str());
        return;
    }
    // Pausing belongs to the target, not to the timer: this also halts its other timers and its
    // per-frame callback. Passing false does not lift an earlier pause.
    if (paused) m_paused.insert(target);
    const double iv = interval > 0 ? interval : 0;
    auto found = m_index.find({target, key});
    if (found != m_index.end()) {
        // Still pending: only the interval changes and the wait starts again; the first callback stays.
        Timer* t = found->second;
        t->interval = iv;
        t->elapsed = 0;
        t->sinceLastCall = 0;
        t->serial = m_serial++;
        return;
    }
    auto timer = std::make_unique<Timer>(Timer{target, key, std::move(callback), iv, delay > 0 ? delay : 0.0,
                                               repeat, 0, 0, 0, m_serial++, false});
    m_index[{target, key}] = timer.get();
    m_timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto found = m_index.find({target, key});
    if (found == m_index.end()) return;
    // The index entry goes at once, so the same key can be scheduled again even while the marked
    // timer still waits to be freed.
    found->second->removed = true;
    m_index.erase(found);
    m_needsCompact = true;
    if (!m_updating) compact();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    bool any = false;
    for (auto& t : m_timers) {
        if (t->target == target && !t->removed) {
            t->removed = true;
            m_index.erase({target, t->key});
            any = true;
        }
    }
    for (auto& u : m_updates) {
        if (u->target == target && !u->removed) u->removed = any = true;
    }
    // The pause mark goes too, so a target that schedules again later does not start out paused.
    m_paused.erase(target);
    if (!any) return;
    m_needsCompact = true;
    if (!m_updating) compact();
}

void Scheduler::unscheduleAll() {
    for (auto& t : m_timers) t->removed = true;
    for (auto& u : m_updates) u->removed = true;
    m_index.clear();
    m_paused.clear();
    m_needsCompact = true;
    if (!m_updating) compact();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return m_index.count({target, key}) != 0;
}

void Scheduler::scheduleUpdate(void* target, Callback callback, bool paused) {
    if (paused) m_paused.insert(target);
    for (auto& u : m_updates) {
        // One live per-frame callback per target: the first stays and the new one is dropped.
        if (u->target == target && !u->removed) return;
    }
    m_updates.push_back(std::make_unique<Update>(Update{target, std::move(callback), m_serial++, false}));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : m_updates) {
        if (u->target == target) u->removed = true;
    }
    m_needsCompact = true;
    if (!m_updating) compact();
}

void Scheduler::pauseTarget(void* target) {
    m_paused.insert(target);
}

void Scheduler::resumeTarget(void* target) {
    m_paused.erase(target);
}

bool Scheduler::isTargetPaused(void* target) const {
    return m_paused.count(target) != 0;
}

void Scheduler::update(double dt) {
    m_updating = true;
    // Serials from this value on belong to entries made or rescheduled during this frame; both
    // loops skip them.
    const uint64_t firstNew = m_serial;

    // Entries appended during this loop are not reached (size read once) and have a newer serial anyway.
    const std::size_t updateCount = m_updates.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        Update* u = m_updates[i].get();
        if (u->removed || u->serial >= firstNew || m_paused.count(u->target)) continue;
        u->callback(static_cast<float>(dt));
    }

    const std::size_t timerCount = m_timers.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer* t = m_timers[i].get();
        if (t->removed || t->serial >= firstNew || m_paused.count(t->target)) continue;
        t->elapsed += dt;
        t->sinceLastCall += dt;
        // One long frame can owe several calls. With an interval of 0.5 and a dt of 1.2 the
        // callback runs twice, receiving 1.2 and then 0, and 0.2 is carried over. The loop ends
        // early if the callback unschedules this timer or reschedules it, which gives it a newer
        // serial.
        while (!t->removed && t->serial < firstNew) {
            // The delay replaces the interval for the first call only; it is not added to it.
            const double wait = (t->timesRun == 0 && t->delay > 0) ? t->delay : t->interval;
            if (t->elapsed < wait - kActionTimeEpsilon) break;
            t->elapsed = std::max(0.0, t->elapsed - wait);
            const float sinceLast = static_cast<float>(t->sinceLastCall);
            t->sinceLastCall = 0;
            ++t->timesRun;
            // The repeat count comes on top of the first call: with a repeat of 2 the third call
            // is the last, as 3 > 2.
            const bool last = t->repeat != REPEAT_FOREVER && t->timesRun > t->repeat;
            if (last) {
                // Unscheduled before the call, so that the callback may schedule the same key afresh.
                t->removed = true;
                m_index.erase({t->target, t->key});
                m_needsCompact = true;
            }
            t->callback(sinceLast);
            // A zero wait fires once per frame, not forever.
            if (wait <= kActionTimeEpsilon) break;
        }
    }

    m_updating = false;
    if (m_needsCompact) compact();
}

void Scheduler::compact() {
    // Moved out first: destroying a callback may release objects that call back into the scheduler.
    std::vector<std::unique_ptr<Timer>> deadTimers;
    std::vector<std::unique_ptr<Update>> deadUpdates;
    // The stable partition keeps the survivors in their relative order, and with it the order of
    // their callbacks.
    auto t =
        std::stable_partition(m_timers.begin(), m_timers.end(), [](const auto& x) { return !x->removed; });
    std::move(t, m_timers.end(), std::back_inserter(deadTimers));
    m_timers.erase(t, m_timers.end());
    auto u =
        std::stable_partition(m_updates.begin(), m_updates.end(), [](const auto& x) { return !x->removed; });
    std::move(u, m_updates.end(), std::back_inserter(deadUpdates));
    m_updates.erase(u, m_updates.end());
    // The dead entries are destroyed on return, when the lists and this flag are already settled
    // for anything that calls back in.
    m_needsCompact = false;
}

}  // namespace eng
