#pragma once
#include <memory>
#include <string>

#include "engine/base/Geometry.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace eng {

class Node;
class SdlRenderer;

// Renders into an RGBA surface with SDL's software renderer: screenshots and pixel tests without a display.
class OffscreenRenderer {
public:
    // A surface of `widthPx` × `heightPx` frame pixels. Check valid() before use.
    OffscreenRenderer(int widthPx, int heightPx);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool valid() const { return m_renderer != nullptr; }
    int width() const;
    int height() const;
    // The renderer to hand to the Director or to draw with by hand.
    SdlRenderer& renderer() { return *m_renderer; }
    SDL_Surface* surface() const { return m_surface; }

    // One frame of `root` and its subtree: the design area is stretched over the whole surface. With
    // `withOverlays`, the frame overlays (platform views such as a web view) are drawn over it, as the
    // Director draws them in the window.
    void renderNode(Node* root, const Size& designSize, const Color4B& clear = Color4B(0, 0, 0, 255),
                    bool withOverlays = false);
    // The pixel at (x, y), origin top-left; transparent black outside the surface.
    Color4B pixelAt(int x, int y) const;
    // The pixel under a design point (origin bottom-left), for a design size of `designSize`.
    Color4B pixelAtDesign(const Vec2& point, const Size& designSize) const;
    // Writes the surface as a PNG, compressed for speed (a screenshot is written far more often than it
    // is kept), into a new file beside `path`, then renames it into
    // place, so a reader never sees half a picture and a failed write leaves the old file. Refuses, with
    // nothing written, a `path` that exists and is not a regular file (a directory, a link, a device) or
    // not a PNG: a mistyped path must not destroy another file. False with a log line and, when asked,
    // the reason in `error`.
    bool savePng(const std::string& path, std::string* error = nullptr) const;

    // Renders the Director's running scene and the frame overlays at its frame size and design
    // resolution into `path`, as savePng writes it. False with a log line when there is no scene or
    // the file cannot be written. The renderer (and the SDL textures it made) is kept for the next
    // screenshot of the same size.
    static bool saveScreenshot(const std::string& path, std::string* error = nullptr);
    // Drops the kept screenshot renderer (at shutdown, before SDL goes).
    static void releaseScreenshotRenderer();

private:
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
};

}  // namespace eng
