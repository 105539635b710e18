#include "engine/backend/sdl/TintedCopies.h"

#include <algorithm>

#include "engine/backend/sdl/TexelReadback.h"

namespace eng {

namespace {

// Below this many pixels SDL's modulating blitter costs little.
constexpr int kMinPixels = 32 * 32;

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

TintedCopies::TintedCopies(SDL_Renderer* renderer) : m_renderer(renderer) {}

TintedCopies::~TintedCopies() {
    for (Tint& t : m_tints)
        if (t.picture) SDL_DestroyTexture(t.picture);
}

void TintedCopies::beginFrame() {
    ++m_frame;
    std::erase_if(m_tints, [this](const Tint& t) {
        if (t.lastFrame + 1 >= m_frame) return false;
        if (t.picture) SDL_DestroyTexture(t.picture);
        return true;
    });
    std::erase_if(m_sources, [this](const Source& s) { return s.lastFrame + 1 < m_frame; });
}

void TintedCopies::forget(const Texture* tex) {
    std::erase_if(m_sources, [tex](const Source& s) { return s.tex == tex; });
    for (Tint& t : m_tints)
        if (t.tex == tex) t.sdlTex = nullptr, t.tex = nullptr;
}

void TintedCopies::forget(SDL_Texture* sdlTex) {
    std::erase_if(m_sources, [sdlTex](const Source& s) { return s.sdlTex == sdlTex; });
    // A new texture at the same address must not match what was made of the old one.
    for (Tint& t : m_tints)
        if (t.sdlTex == sdlTex) t.sdlTex = nullptr, t.tex = nullptr;
}

SDL_Texture* TintedCopies::tinted(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& from,
                                  const Color4B& color) {
    if (from.w <= 0 || from.h <= 0 || from.w * from.h < kMinPixels) return nullptr;
    for (Tint& t : m_tints) {
        if (t.sdlTex == sdlTex && t.tex == tex && sameRect(t.rect, from) && t.color == color) {
            t.lastFrame = m_frame;
            return t.picture;
        }
    }
    const Source* src = sourceFor(tex, sdlTex, from);
    if (!src) return nullptr;
    // A tint the frame has not drawn (the last step's colour) lends its picture.
    Tint* tint = nullptr;
    for (Tint& t : m_tints) {
        if (t.lastFrame != m_frame) {
            tint = &t;
            break;
        }
    }
    if (!tint) tint = &m_tints.emplace_back();
    tint->tex = tex;
    tint->sdlTex = sdlTex;
    tint->rect = from;
    tint->color = color;
    tint->lastFrame = m_frame;
    if (!paint(*src, *tint)) {
        tint->sdlTex = nullptr;
        tint->tex = nullptr;
        return nullptr;
    }
    return tint->picture;
}

const TintedCopies::Source* TintedCopies::sourceFor(const Texture* tex, SDL_Texture* sdlTex,
                                                    const SDL_Rect& rect) {
    for (Source& s : m_sources) {
        if (s.sdlTex != sdlTex || s.tex != tex || !sameRect(s.rect, rect)) continue;
        s.lastFrame = m_frame;
        if (s.pixels.empty() && !readTexels(m_renderer, sdlTex, rect, s.pixels)) {
            s.pixels.clear();
            return nullptr;
        }
        return &s;
    }
    // First seen: SDL copies it this once. A part drawn for one frame only (a label on a hand-over's
    // frame) is not worth reading back; one drawn again is, whatever its colour then.
    Source seen;
    seen.tex = tex;
    seen.sdlTex = sdlTex;
    seen.rect = rect;
    seen.lastFrame = m_frame;
    m_sources.push_back(std::move(seen));
    return nullptr;
}

bool TintedCopies::paint(const Source& src, Tint& tint) {
    const int w = src.rect.w, h = src.rect.h;
    if (!tint.picture || tint.pictureW < w || tint.pictureH < h) {
        if (tint.picture) SDL_DestroyTexture(tint.picture);
        tint.pictureW = std::max(tint.pictureW, w);
        tint.pictureH = std::max(tint.pictureH, h);
        tint.picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         tint.pictureW, tint.pictureH);
        if (!tint.picture) {
            tint.pictureW = tint.pictureH = 0;
            return false;
        }
        SDL_SetTextureBlendMode(tint.picture, SDL_BLENDMODE_BLEND);
    }
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect area{0, 0, w, h};
    if (SDL_LockTexture(tint.picture, &area, &pixels, &pitch) != 0) return false;
    const Color4B c = tint.color;
    // Each channel scaled by a whole number out of 255, rounded down, as SDL's blitter does: a table a
    // channel.
    uint8_t mr[256], mg[256], mb[256], ma[256];
    for (uint32_t i = 0; i < 256; ++i) {
        mr[i] = static_cast<uint8_t>(i * c.r / 255);
        mg[i] = static_cast<uint8_t>(i * c.g / 255);
        mb[i] = static_cast<uint8_t>(i * c.b / 255);
        ma[i] = static_cast<uint8_t>(i * c.a / 255);
    }
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = src.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        auto* out =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = in[x];
            out[x] = static_cast<uint32_t>(ma[p >> 24]) << 24 |
                     static_cast<uint32_t>(mr[(p >> 16) & 0xff]) << 16 |
                     static_cast<uint32_t>(mg[(p >> 8) & 0xff]) << 8 | mb[p & 0xff];
        }
    }
    SDL_UnlockTexture(tint.picture);
    return true;
}

}  // namespace eng
