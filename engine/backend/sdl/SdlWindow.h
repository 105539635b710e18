#pragma once
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/core/View.h"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {

class SdlRenderer;

// The desktop view: an SDL window with its renderer. The game lays itself out for the frame size it was
// asked for; when that does not fit on the screen the window is made smaller by one factor for both axes
// and the frame is drawn scaled down into it, so the game never sees the difference.
class SdlWindow : public View {
public:
    // Initialises SDL's video subsystem (dropped again when the window is destroyed), asks for the
    // application's context attributes and opens a window titled `title`. Null with a reason on failure.
    static std::unique_ptr<SdlWindow> create(const std::string& title, Size frameSize, std::string& error);
    ~SdlWindow() override;

    void setName(const std::string& name) override;
    bool isOnScreen() const override { return true; }

    // Window size in screen coordinates, and the factor from frame pixels to it (1 when the frame fits).
    int windowWidth() const { return m_windowW; }
    int windowHeight() const { return m_windowH; }
    float displayScale() const { return m_displayScale; }
    // A point in window coordinates (as SDL's mouse events give it) as a frame pixel (origin top-left).
    Vec2 windowToFrame(int x, int y) const;
    uint32_t windowId() const { return m_windowId; }

    SdlRenderer& renderer() { return *m_renderer; }
    SDL_Window* sdlWindow() const { return m_window; }
    void present();

    // The window size for a frame on a screen of the given usable size: the frame's own size when it fits,
    // else scaled down by one factor (at least one pixel each way).
    static void fitToScreen(Size frame, int screenW, int screenH, int& windowW, int& windowH, float& scale);

private:
    SdlWindow(const std::string& title, Size frameSize);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
    uint32_t m_windowId = 0;
    int m_windowW = 0, m_windowH = 0;
    float m_displayScale = 1;
};

}  // namespace eng
