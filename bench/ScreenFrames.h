#pragma once
// The frames of a window sorted by what they showed: each screen, each dialog, and the first frame of
// each hand-over and of each dialog, which are where a player sees a hitch.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlFrameLoop.h"

class ScreenFrames {
public:
    // One frame that showed `shown` ("home", "puzzle", "home: store"...). A frame that shows something
    // else than the frame before it is also counted as the hand-over "before -> shown" ("splash ->
    // terms"; a dialog's first frame is "first frame: store").
    void add(const std::string& shown, const eng::SdlFrameLoop::FrameTiming& timing);

    struct Figures {
        std::vector<double> renderMs, presentMs, costMs, intervalMs, cpuMs;
        double percentile(const std::vector<double>& values, double fraction) const;
    };
    const std::map<std::string, Figures>& byLabel() const { return m_byLabel; }
    // Frames whose update and rendering took longer than a 60 Hz frame, over all frames.
    int framesOverBudget() const;
    int frames() const { return m_frames; }
    // The frame cost (update and rendering) that `fraction` of all frames stay within, and the main
    // thread's CPU time likewise; frames whose CPU time alone is over a 60 Hz frame.
    double percentileCostMs(double fraction) const;
    double percentileCpuMs(double fraction) const;
    int framesOverBudgetInCpu() const;
    // A table, one row a label: frames, render time p50 / p99 / longest, frame cost longest, interval
    // longest.
    void print(std::FILE* out) const;
    // Writes the table as JSON (label -> figures).
    bool writeJson(const std::string& path) const;

private:
    std::map<std::string, Figures> m_byLabel;
    Figures m_all;
    std::string m_last;
    int m_frames = 0;
};
