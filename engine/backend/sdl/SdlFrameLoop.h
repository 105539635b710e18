#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

class SdlInput;
class SdlWindow;

// The desktop frame loop: input, one Director step of the frame interval, present, then wait for the
// next frame's time. While the frame loop is stopped (the window minimised) no frame is stepped or
// drawn and the loop only waits for events.
class SdlFrameLoop {
public:
    SdlFrameLoop(SdlWindow& window, SdlInput& input) : m_window(window), m_input(input) {}

    // What the frames cost the main thread, in milliseconds: the update (input, timers, actions,
    // finished loads), the drawing with its present, and their sum, each the longest seen.
    struct Stats {
        uint64_t frames = 0;
        double longestUpdateMs = 0;
        double longestDrawMs = 0;
        double longestFrameMs = 0;
        uint64_t updatesOver4Ms = 0;
        // Frames whose update and drawing took longer than a 60 Hz frame: the game fell behind.
        uint64_t framesOver16_7Ms = 0;
        // Every frame's cost (update and drawing) in tenths of a millisecond, the last bucket holding
        // everything from 100 ms on.
        std::array<uint32_t, 1001> costTenthsMs{};
        // The frame cost that `fraction` of the frames stay within (0.99: the 99th percentile), in ms.
        double percentileMs(double fraction) const;
    };

    // One frame as the player sees it, in milliseconds: its update, its rendering (the scene and the
    // overlays drawn, then presented: to the end of the present), and the interval from the end of the
    // last frame's present to the end of this one's (its rendering and the wait for its time included).
    struct FrameTiming {
        uint64_t frame = 0;
        double updateMs = 0;
        double renderMs = 0;
        double presentMs = 0;  // the present alone, part of renderMs
        double intervalMs = 0;
        // The main thread's CPU time over the update and the rendering: what the frame costs when it
        // does not wait for a core (a loaded machine) or for the display server.
        double cpuMs = 0;
    };
    // Called after every frame's present (benchmarks sort the frames by screen).
    void setFrameObserver(std::function<void(const FrameTiming&)> observer) {
        m_observer = std::move(observer);
    }

    // Runs until the window is closed, the Director ends, or `betweenFrames` returns false.
    // `betweenFrames` runs on this thread before each frame (automation commands are run there).
    void run(const std::function<bool()>& betweenFrames = {});
    // Unpaced, frames follow each other without waiting for their time (benchmarks).
    void setPaced(bool paced) { m_paced = paced; }
    const Stats& stats() const { return m_stats; }

private:
    SdlWindow& m_window;
    SdlInput& m_input;
    bool m_paced = true;
    Stats m_stats;
    std::function<void(const FrameTiming&)> m_observer;
};

}  // namespace eng
