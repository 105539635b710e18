/*
 * Runs the game loop on the calling thread: it drains SDL events, calls the caller's hook, steps
 * the Director by one fixed interval, presents the window and sleeps until the next frame is due.
 * Each presented frame's cost is split into update and drawing, which feed the statistics and, if
 * one is set, the observer. The Director is given the window's renderer for the length of run()
 * and loses it at the end.
 */
#include "engine/backend/sdl/SdlFrameLoop.h"

#include <SDL.h>

#include <time.h>

#include <algorithm>

#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Director.h"

namespace eng {

namespace {
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
}  // namespace

// Adds up buckets from the cheapest until they hold the wanted number of frames, then returns that
// bucket's upper edge. With 200 frames and 0.5, the bucket holding the 100th frame decides; if
// that is bucket 83, the answer is 8.4. With no frames the result is 0.1.
double SdlFrameLoop::Stats::percentileMs(double fraction) const {
    const double wanted = fraction * static_cast<double>(frames);
    uint64_t seen = 0;
    for (size_t i = 0; i < costTenthsMs.size(); ++i) {
        seen += costTenthsMs[i];
        if (static_cast<double>(seen) >= wanted) return static_cast<double>(i + 1) / 10;
    }
    return static_cast<double>(costTenthsMs.size()) / 10;
}

void SdlFrameLoop::run(const std::function<bool()>& betweenFrames) {
    Director* d = Director::getInstance();
    d->setRenderer(&m_window.renderer());
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    double next = static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
    // Negative until a frame has been presented; the first frame then reports its own length as
    // its interval.
    double lastPresentEnd = -1;
    while (!m_input.quitRequested() && !d->isEnded()) {
        SDL_Event event;
        if (!d->isAnimationRunning()) {
            // Minimised: nothing to draw, so sleep until something happens.
            if (SDL_WaitEventTimeout(&event, 100)) m_input.handle(event);
            // The schedule restarts here, so time spent minimised is not owed as late frames.
            next = static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
        }
        const double frameStart = static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
        const double cpuStart = m_observer ? threadCpuSeconds() : 0;
        while (SDL_PollEvent(&event)) m_input.handle(event);
        if (m_input.quitRequested()) break;
        if (betweenFrames && !betweenFrames()) break;
        // An event or the hook may just have stopped the animation or ended the Director, so the
        // loop's conditions are checked again before a step.
        if (!d->isAnimationRunning() || d->isEnded()) continue;

        const double interval = d->getAnimationInterval();
        const double stepStart = static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
        d->step(interval);
        const double presentStart = static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
        m_window.present();
        const double frameEnd = static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
        // Input and the automation's commands count as update; the present as drawing.
        const double updateMs = ((stepStart - frameStart) + d->getLastUpdateSeconds()) * 1000;
        const double drawMs = (d->getLastDrawSeconds() + (frameEnd - presentStart)) * 1000;
        ++m_stats.frames;
        m_stats.longestUpdateMs = std::max(m_stats.longestUpdateMs, updateMs);
        m_stats.longestDrawMs = std::max(m_stats.longestDrawMs, drawMs);
        m_stats.longestFrameMs = std::max(m_stats.longestFrameMs, (frameEnd - frameStart) * 1000);
        m_stats.updatesOver4Ms += updateMs > 4;
        const double costMs = updateMs + drawMs;
        m_stats.framesOver16_7Ms += costMs > 1000.0 / 60;
        // Bucket i covers i/10 to (i+1)/10 ms: 8.37 ms goes to bucket 83. Costs of 100 ms and more
        // are held to the last index, 1000.
        ++m_stats.costTenthsMs[std::min<size_t>(m_stats.costTenthsMs.size() - 1,
                                                static_cast<size_t>(costMs * 10))];
        if (m_observer) {
            FrameTiming t;
            t.frame = m_stats.frames;
            t.updateMs = updateMs;
            t.renderMs = drawMs;
            t.presentMs = (frameEnd - presentStart) * 1000;
            t.cpuMs = (threadCpuSeconds() - cpuStart) * 1000;
            t.intervalMs =
                lastPresentEnd < 0 ? (frameEnd - frameStart) * 1000 : (frameEnd - lastPresentEnd) * 1000;
            m_observer(t);
        }
        lastPresentEnd = frameEnd;
        if (!m_paced) {
            // Keeps the schedule current, so switching pacing on later starts without a backlog.
            next = frameEnd;
            continue;
        }

        // Fixed steps keep the game's timing exact; when the machine falls far behind, the game slows
        // down instead of racing through the missed frames.
        next += interval;
        double now = static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
        // At 60 Hz a lag above about 67 ms is forgotten. A smaller one stays in `next`, and frames
        // follow without a delay until it is made up.
        if (now - next > 4 * interval) next = now;
        // The cast drops the fraction of a millisecond, but `next` advances by exact intervals, so
        // the rounding does not add up.
        if (next > now) SDL_Delay(static_cast<Uint32>(std::max(0.0, (next - now) * 1000.0)));
    }
    d->setRenderer(nullptr);
}

}  // namespace eng
