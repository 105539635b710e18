#pragma once
#include <functional>

namespace eng {

class SdlInput;
class SdlWindow;

// The desktop frame loop: input, one Director step of the frame interval, present, then wait for the
// next frame's time. While the frame loop is stopped (the window minimised) no frame is stepped or
// drawn and the loop only waits for events.
class SdlFrameLoop {
public:
    SdlFrameLoop(SdlWindow& window, SdlInput& input) : m_window(window), m_input(input) {}

    // Runs until the window is closed, the Director ends, or `betweenFrames` returns false.
    // `betweenFrames` runs on this thread before each frame (automation commands are run there).
    void run(const std::function<bool()>& betweenFrames = {});

private:
    SdlWindow& m_window;
    SdlInput& m_input;
};

}  // namespace eng
