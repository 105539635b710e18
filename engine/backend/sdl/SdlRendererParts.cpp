// SdlRenderer: parts of pictures drawn scaled on the software renderer, resampled once while their size
// holds.
#include <algorithm>
#include <vector>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/TexelReadback.h"
#include "engine/backend/sdl/TurnedQuads.h"

namespace eng {

namespace {
bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
}  // namespace

SDL_Texture* SdlRenderer::resampledPartFor(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& src,
                                           int w, int h) {
    // A picture may be drawn in several parts (a panel's nine patches) and the same part at several
    // sizes in one frame (two buttons): one record each.
    for (ResampledPart& p : m_parts) {
        if (p.tex != tex || !sameRect(p.src, src) || p.w != w || p.h != h) continue;
        p.used = true;
        if (!p.texture) {
            // The second frame at this size. Held in the picture's own format: SDL's scaled copy stretches
            // into a picture of the source's format and blends that, so the copy of this one blends
            // alike, to the level.
            Uint32 format = SDL_PIXELFORMAT_ARGB8888;
            SDL_QueryTexture(sdlTex, &format, nullptr, nullptr, nullptr);
            p.texture = resample(sdlTex, &src, w, h, format);
        }
        return p.texture;
    }
    // First seen at this size: a size that holds until the next frame is worth keeping, one that
    // changes every frame (a panel popping in) is not.
    ResampledPart p;
    p.tex = tex;
    p.src = src;
    p.w = w;
    p.h = h;
    p.used = true;
    m_parts.push_back(p);
    return nullptr;
}

void SdlRenderer::dropPartsWhere(const std::function<bool(const ResampledPart&)>& drop) {
    for (auto it = m_parts.begin(); it != m_parts.end();) {
        if (!drop(*it)) {
            ++it;
            continue;
        }
        if (it->texture) {
            forgetPixelsOf(it->texture);
            if (m_modTexture == it->texture) {
                m_modTexture = nullptr;
                m_modEngineTexture = nullptr;
                m_modColor = Color4B(255, 255, 255, 255);
                m_modBlend = SDL_BLENDMODE_BLEND;
            }
            SDL_DestroyTexture(it->texture);
        }
        it = m_parts.erase(it);
    }
}

std::size_t SdlRenderer::resampledPartCount() const {
    return static_cast<std::size_t>(std::count_if(
        m_parts.begin(), m_parts.end(), [](const ResampledPart& p) { return p.texture != nullptr; }));
}

bool SdlRenderer::uniformPart(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& src, Color4B& colour) {
    constexpr int kMaxTexels = 256 * 256;
    if (src.w <= 0 || src.h <= 0 || src.w * src.h > kMaxTexels) return false;
    for (const UniformPart& p : m_uniformParts) {
        if (p.tex == tex && p.sdlTex == sdlTex && sameRect(p.src, src)) {
            colour = p.colour;
            return p.uniform;
        }
    }
    if (m_modTexture == sdlTex) restoreModulatedTexture();
    UniformPart part;
    part.tex = tex;
    part.sdlTex = sdlTex;
    part.src = src;
    std::vector<uint32_t> texels;
    if (readTexels(m_renderer, sdlTex, src, texels)) {
        part.uniform = std::all_of(texels.begin(), texels.end(), [&](uint32_t t) { return t == texels[0]; });
        const uint32_t t = texels[0];
        part.colour = Color4B(static_cast<uint8_t>(t >> 16), static_cast<uint8_t>(t >> 8),
                              static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 24));
    }
    m_uniformParts.push_back(part);
    colour = part.colour;
    return part.uniform;
}

std::size_t SdlRenderer::turnedPictureCount() const {
    return m_turned ? m_turned->heldCount() : 0;
}

}  // namespace eng
