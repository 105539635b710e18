// SdlRenderer: pictures and parts of pictures drawn scaled on the software renderer, resampled once while
// their size holds; parts of one colour filled.
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/TexelReadback.h"
#include "engine/backend/sdl/TurnedQuads.h"
#include "engine/resource/Texture.h"

namespace eng {

namespace {
bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
}  // namespace

void SdlRenderer::dropResampled(const Texture* tex) {
    dropResampledWhere([tex](const Resampled& r) { return r.tex == tex; });
    std::erase_if(m_scaledSeen, [tex](const ScaledSeen& seen) { return seen.tex == tex; });
}

void SdlRenderer::dropResampledWhere(const std::function<bool(const Resampled&)>& drop) {
    std::erase_if(m_resampled, [&](const Resampled& r) {
        if (!drop(r)) return false;
        if (r.texture) {
            forgetPixelsOf(r.texture);
            if (m_modTexture == r.texture) {
                m_modTexture = nullptr;
                m_modEngineTexture = nullptr;
                m_modColor = Color4B(255, 255, 255, 255);
                m_modBlend = SDL_BLENDMODE_BLEND;
            }
            SDL_DestroyTexture(r.texture);
        }
        return true;
    });
}

void SdlRenderer::pruneResampled() {
    const uint64_t last = m_frameNumber - 1;  // the frame that just ended
    dropResampledWhere([&](const Resampled& r) {
        if (r.lastFrame >= last) return false;
        return std::any_of(m_resampled.begin(), m_resampled.end(),
                           [&](const Resampled& o) { return o.tex == r.tex && o.lastFrame >= last; });
    });
    std::erase_if(m_scaledSeen, [&](const ScaledSeen& seen) { return seen.frame < last; });
}

SDL_Texture* SdlRenderer::resampledFor(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& src,
                                       const SDL_FRect& dst) {
    constexpr int kMinPixels = 128 * 128;  // small pictures resample cheaply enough every frame
    // At once: a picture this large without alpha is a screen's background.
    constexpr int kLargeOpaquePixels = 1 << 20;
    // A copy's destination lies on whole pixels (onPixelEdges) and SDL stretches the source onto it:
    // a texture resampled to the truncated size, copied to the same rectangle, is the same picture.
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    const bool whole =
        src.x == 0 && src.y == 0 && src.w == tex->getPixelsWide() && src.h == tex->getPixelsHigh();
    if (!m_smooth || (w == src.w && h == src.h) || w * h < kMinPixels) return nullptr;
    if (!whole) return resampledPartFor(tex, sdlTex, src, w, h);
    for (Resampled& r : m_resampled) {
        if (r.tex == tex && r.w == w && r.h == h) {
            r.lastFrame = m_frameNumber;
            return r.texture;
        }
    }
    bool steady = tex->isOpaque() && src.w * src.h >= kLargeOpaquePixels;
    bool seenNow = false;
    for (ScaledSeen& seen : m_scaledSeen) {
        if (seen.tex != tex || seen.w != w || seen.h != h) continue;
        steady = steady || seen.frame + 1 == m_frameNumber;
        seen.frame = m_frameNumber;
        seenNow = true;
    }
    if (!seenNow) m_scaledSeen.push_back(ScaledSeen{tex, w, h, m_frameNumber});
    if (!steady) return nullptr;  // a size still changing (an animation) is not worth keeping
    return holdResampled(tex, sdlTex, w, h);
}

SDL_Texture* SdlRenderer::holdResampled(const Texture* tex, SDL_Texture* sdlTex, int w, int h) {
    // Two sizes at most: a third replaces the one drawn longest ago.
    std::vector<Resampled*> held;
    for (Resampled& r : m_resampled)
        if (r.tex == tex) held.push_back(&r);
    if (held.size() >= 2) {
        const Resampled* oldest = *std::min_element(
            held.begin(), held.end(),
            [](const Resampled* a, const Resampled* b) { return a->lastFrame < b->lastFrame; });
        dropResampledWhere([oldest](const Resampled& r) { return &r == oldest; });
    }
    if (m_modTexture == sdlTex) restoreModulatedTexture();
    SDL_Texture* out = resample(sdlTex, nullptr, w, h, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    m_resampled.push_back(Resampled{tex, out, w, h, m_frameNumber});
    return out;
}

SDL_Texture* SdlRenderer::resample(SDL_Texture* sdlTex, const SDL_Rect* src, int w, int h, Uint32 format) {
    SDL_Texture* out = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!out) return nullptr;
    // The source's own pixels, alpha included, filtered once: no blending, no tint.
    if (m_modTexture == sdlTex) restoreModulatedTexture();
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    SDL_Rect viewport, clip;
    SDL_RenderGetViewport(m_renderer, &viewport);
    SDL_RenderGetClipRect(m_renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(m_renderer);
    SDL_SetRenderTarget(m_renderer, out);
    SDL_SetTextureBlendMode(sdlTex, SDL_BLENDMODE_NONE);
    const bool drawn = SDL_RenderCopy(m_renderer, sdlTex, src, nullptr) == 0;
    SDL_SetTextureBlendMode(sdlTex, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(m_renderer, target);
    SDL_RenderSetViewport(m_renderer, &viewport);
    SDL_RenderSetClipRect(m_renderer, clipped ? &clip : nullptr);
    if (!drawn) {
        SDL_DestroyTexture(out);
        return nullptr;
    }
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    return out;
}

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
