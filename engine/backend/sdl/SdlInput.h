#pragma once
#include <SDL.h>

#include <functional>

#include "engine/base/Geometry.h"

namespace eng {

class SdlWindow;
enum class TouchPhase;

// Turns the window's SDL events into engine input and life-cycle reports:
// - the left mouse button is the single touch (pressed = began, dragged = moved, released = ended), its
//   position converted from window coordinates through frame pixels to design points;
// - Escape (and the keyboard's "AC back") is the back key; letters, digits, Enter, Backspace and Space
//   are their engine keys (not while Ctrl, Alt or the system key is held); key repeats are dropped;
// - F11 switches the window between fullscreen and a window; a press on the letterbox bars is no touch;
// - minimising the window sends the application to the background, restoring it brings it back;
// - closing the window (or a quit request from the desktop) asks the loop to end;
// - the mouse wheel goes to the wheel handler, with the pointer's design point and the steps turned
//   (positive: away from the user, which scrolls a page towards its top).
class SdlInput {
public:
    using WheelHandler = std::function<void(Vec2 designPoint, float steps)>;
    explicit SdlInput(SdlWindow& window) : m_window(window) {}
    void setWheelHandler(WheelHandler handler) { m_wheel = std::move(handler); }

    // Handles one event; events of other windows and unknown kinds are ignored.
    void handle(const SDL_Event& event);
    bool quitRequested() const { return m_quit; }
    bool isTouchDown() const { return m_down; }

private:
    void touch(TouchPhase phase, int x, int y);
    void windowEvent(const SDL_WindowEvent& e);

    SdlWindow& m_window;
    WheelHandler m_wheel;
    bool m_quit = false;
    bool m_down = false;
    int m_lastX = 0, m_lastY = 0;
};

}  // namespace eng
