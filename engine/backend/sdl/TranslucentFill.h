#pragma once
#include <SDL.h>

#include "engine/base/Geometry.h"

namespace eng {

// A translucent rectangle of one colour (a dialog's dimming over the whole screen) drawn on SDL's
// software renderer as 1:1 copies of a small picture of its colour with the fill's opacity as the
// copy's alpha: SDL blends such a copy (an opaque picture at one alpha onto pixels of the same layout)
// in its fast blitter, several times faster than its own blended fill, which works a pixel at a time.
// The levels may differ from SDL's fill by up to two, through rounding; for a surface without alpha of
// its own (a window's), where the fill's and the copy's results are otherwise alike.
class TranslucentFill {
public:
    // `format`: the renderer's output format; a layout the fast blitter does not take leaves the fill
    // to SDL (draw returns false).
    TranslucentFill(SDL_Renderer* renderer, Uint32 format);
    ~TranslucentFill();
    TranslucentFill(const TranslucentFill&) = delete;
    TranslucentFill& operator=(const TranslucentFill&) = delete;

    // Draws `rect` (output pixels inside the viewport, as SDL_RenderFillRect takes them) in `color`
    // blended over what is there; false when it cannot (then nothing is drawn).
    bool draw(const SDL_Rect& rect, const Color4B& color);

private:
    static constexpr int kStripW = 512, kStripH = 64;
    SDL_Renderer* m_renderer;
    Uint32 m_stripFormat = SDL_PIXELFORMAT_UNKNOWN;
    SDL_Texture* m_strip = nullptr;
    Color4B m_stripColor{0, 0, 0, 0};
    bool m_failed = false;
};

}  // namespace eng
