#pragma once
#include <memory>
#include <string>
#include <thread>

#include "engine/base/Geometry.h"
#include "engine/core/View.h"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {

class SdlRenderer;

// Where a window stands on the desktop and its size, in screen coordinates.
struct WindowPlacement {
    int x = 0, y = 0, w = 0, h = 0;
    bool valid() const { return w > 0 && h > 0; }
};

// The desktop view: an SDL window with its renderer. The game lays itself out for the frame size it was
// asked for; when that does not fit on the screen the window is made smaller by one factor for both axes
// and the frame is drawn scaled down into it, so the game never sees the difference. The player may
// resize the window (or make it fullscreen): the frame is then drawn as large as fits, at its own
// aspect, centred between black bars.
//
// The picture and the clicks always follow the size the window really has (SDL's size events and
// SDL_GetWindowSize). Under X without a window manager SDL's fullscreen request is acted on by nobody,
// yet SDL reports the display's size; there the window goes fullscreen itself, borderless and moved
// and sized over its display, which X does at once, and comes back to its last placement.
class SdlWindow : public View {
public:
    using Placement = WindowPlacement;

    // Initialises SDL's video subsystem (dropped again when the window is destroyed), asks for the
    // application's context attributes and opens a window titled `title`, at `placement` when that is
    // valid and still overlaps a display, else centred at the size that fits. Null with a reason on
    // failure.
    static std::unique_ptr<SdlWindow> create(const std::string& title, Size frameSize, std::string& error,
                                             const Placement& placement = {});
    ~SdlWindow() override;

    void setName(const std::string& name) override;
    bool isOnScreen() const override { return true; }

    // Window size in screen coordinates, and the factor from frame pixels to it (1 when the frame fits).
    int windowWidth() const { return m_windowW; }
    int windowHeight() const { return m_windowH; }
    float displayScale() const { return m_displayScale; }
    // A point in window coordinates (as SDL's mouse events give it) as a frame pixel (origin top-left),
    // through the letterbox.
    Vec2 windowToFrame(int x, int y) const;
    // The point lies on the picture, not on the bars around it.
    bool isOnPicture(int x, int y) const;

    void setFullscreen(bool on);
    bool isFullscreen() const;
    // The window was moved or resized: remembers the placement when it is a plain window (not
    // fullscreen, maximised or minimised).
    void placementChanged();
    // The last plain-window placement, to be restored by the next run.
    const Placement& placement() const { return m_placement; }
    uint32_t windowId() const { return m_windowId; }

    SdlRenderer& renderer() { return *m_renderer; }
    SDL_Window* sdlWindow() const { return m_window; }
    void present();

    // The window size for a frame on a screen of the given usable size: the frame's own size when it fits,
    // else scaled down by one factor (at least one pixel each way).
    static void fitToScreen(Size frame, int screenW, int screenH, int& windowW, int& windowH, float& scale);

private:
    SdlWindow(const std::string& title, Size frameSize);

    // Faults the pages of a software window's framebuffer in on a thread of its own while the launch goes
    // on: 8 MB of a 1080x1920 frame, otherwise faulted page by page by the first frame's drawing.
    void prefaultFramebuffer();

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    std::thread m_prefault;
    std::unique_ptr<SdlRenderer> m_renderer;
    uint32_t m_windowId = 0;
    bool m_ownFullscreen = false;
    bool m_presented = false;  // fullscreen made by the window itself (no window manager)
    int m_windowW = 0, m_windowH = 0;
    float m_displayScale = 1;
    Placement m_placement;
};

}  // namespace eng
