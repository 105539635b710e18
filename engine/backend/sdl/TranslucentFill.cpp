/*
 * Fills a rectangle with one translucent colour by tiling copies of a small opaque strip over it.
 * The constructor settles the strip's pixel layout, and the first draw that needs the strip
 * creates it. Later draws upload pixels only when the red, green or blue changes, while opacity
 * goes in as the texture's alpha modulation. A failed creation or upload is remembered, and from
 * then on draw returns false at once.
 */
#include "engine/backend/sdl/TranslucentFill.h"

#include <algorithm>
#include <vector>

namespace eng {

namespace {
// The output's layout without alpha: what the strip is made in so that SDL's surface-alpha blitter, which
// wants the same red, green and blue masks on both sides and no alpha in the source, takes the copy.
Uint32 stripFormatFor(Uint32 output) {
    switch (output) {
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_ARGB8888:
            return SDL_PIXELFORMAT_RGB888;
        case SDL_PIXELFORMAT_BGR888:
        case SDL_PIXELFORMAT_ABGR8888:
            return SDL_PIXELFORMAT_BGR888;
        default:
            return SDL_PIXELFORMAT_UNKNOWN;
    }
}
}  // namespace

TranslucentFill::TranslucentFill(SDL_Renderer* renderer, Uint32 format)
    : m_renderer(renderer), m_stripFormat(stripFormatFor(format)) {}

// SDL_DestroyRenderer frees its textures too, so this object must go before its renderer does.
TranslucentFill::~TranslucentFill() {
    if (m_strip) SDL_DestroyTexture(m_strip);
}

bool TranslucentFill::draw(const SDL_Rect& rect, const Color4B& c) {
    if (m_failed || m_stripFormat == SDL_PIXELFORMAT_UNKNOWN || rect.w <= 0 || rect.h <= 0) return false;
    if (!m_strip) {
        m_strip = SDL_CreateTexture(m_renderer, m_stripFormat, SDL_TEXTUREACCESS_STATIC, kStripW, kStripH);
        if (!m_strip) {
            m_failed = true;
            return false;
        }
        m_stripColor = Color4B(0, 0, 0, 0);  // not yet filled
    }
    // Alpha in m_stripColor is a marker: 0 means never filled, 255 filled. The fill's own alpha is
    // left out, so a fade reuses the strip.
    if (!(m_stripColor.r == c.r && m_stripColor.g == c.g && m_stripColor.b == c.b && m_stripColor.a == 255)) {
        SDL_PixelFormat* f = SDL_AllocFormat(m_stripFormat);
        if (!f) {
            m_failed = true;
            return false;
        }
        const Uint32 pixel = SDL_MapRGB(f, c.r, c.g, c.b);
        SDL_FreeFormat(f);
        const std::vector<Uint32> pixels(static_cast<size_t>(kStripW) * kStripH, pixel);
        if (SDL_UpdateTexture(m_strip, nullptr, pixels.data(), kStripW * 4) != 0) {
            m_failed = true;
            return false;
        }
        m_stripColor = Color4B(c.r, c.g, c.b, 255);
    }
    SDL_SetTextureBlendMode(m_strip, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(m_strip, c.a);
    for (int y = rect.y; y < rect.y + rect.h; y += kStripH) {
        for (int x = rect.x; x < rect.x + rect.w; x += kStripW) {
            // Edge tiles are cut to what remains: 1200 by 100 takes columns of 512, 512 and 176 in
            // rows of 64 and 36.
            const SDL_Rect part{0, 0, std::min(kStripW, rect.x + rect.w - x),
                                std::min(kStripH, rect.y + rect.h - y)};
            const SDL_Rect to{x, y, part.w, part.h};
            if (SDL_RenderCopy(m_renderer, m_strip, &part, &to) != 0) return false;
        }
    }
    return true;
}

}  // namespace eng
