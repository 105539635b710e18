#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace eng {

// Keyed timers on the virtual clock.
//
// Rules:
// - One timer per (target, key). Scheduling a (target, key) whose timer is still pending changes only its
//   interval and restarts its wait: the first callback, repeat count and delay stay.
// - The first call comes `delay` seconds after scheduling when delay > 0, otherwise `interval` seconds
//   after; later calls come every `interval` seconds. repeat 0 = one call, repeat N = N + 1 calls,
//   REPEAT_FOREVER = until unscheduled. A wait of 0 means once per frame.
// - Time is accumulated in double with a tolerance far below a frame, so 30 frames of 1/60 s fire a 0.5 s
//   timer on the 30th frame. Leftover time carries over to the next period of a repeating timer.
// - A timer scheduled while the scheduler is updating starts counting on the next frame.
// - A paused target's timers keep their progress and do not advance.
// - Per-frame updates (scheduleUpdate) run before keyed timers.
class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX;
    using Callback = std::function<void(float)>;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // `paused` pauses the target (it never resumes one that is already paused).
    void schedule(Callback callback, void* target, const std::string& key, float interval, unsigned repeat,
                  float delay, bool paused);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;

    void scheduleUpdate(void* target, Callback callback, bool paused);
    void unscheduleUpdate(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // One frame: per-frame updates, then keyed timers, in the order they were first scheduled.
    void update(double dt);

private:
    struct Timer {
        void* target;
        std::string key;
        Callback callback;
        double interval;
        double delay;
        unsigned repeat;
        unsigned timesRun = 0;
        double elapsed = 0;
        double sinceLastCall = 0;
        uint64_t serial;
        bool removed = false;
    };
    struct Update {
        void* target;
        Callback callback;
        uint64_t serial;
        bool removed = false;
    };
    void compact();

    std::vector<std::unique_ptr<Timer>> m_timers;
    std::map<std::pair<void*, std::string>, Timer*> m_index;
    std::vector<std::unique_ptr<Update>> m_updates;
    std::unordered_set<void*> m_paused;
    uint64_t m_serial = 0;
    bool m_updating = false;
    bool m_needsCompact = false;
};

}  // namespace eng
