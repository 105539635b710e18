/*
 * Draws the wanted part of a texture into a temporary target of the same size and reads that
 * target back, because SDL reads pixels from a render target, not from a texture.
 */
#include "engine/backend/sdl/TexelReadback.h"

namespace eng {

bool readTexels(SDL_Renderer* renderer, SDL_Texture* sdlTex, const SDL_Rect& rect,
                std::vector<uint32_t>& argb) {
    if (rect.w <= 0 || rect.h <= 0) return false;
    SDL_Texture* copy =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, rect.w, rect.h);
    if (!copy) return false;
    argb.resize(static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h));
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    SDL_Rect viewport, clip;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderGetClipRect(renderer, &clip);
    // An empty clip rectangle alone cannot tell "no clip" from "clip everything", so the flag is
    // kept too.
    const bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureBlendMode(sdlTex, &blend);
    SDL_GetTextureColorMod(sdlTex, &r, &g, &b);
    SDL_GetTextureAlphaMod(sdlTex, &a);
    // Blending would mix the texels with the new target's undefined contents.
    SDL_SetTextureBlendMode(sdlTex, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(sdlTex, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdlTex, 255);
    // A failed step skips the rest but still reaches the restoring below. Rows are packed: 10
    // texels take 40 bytes.
    const bool ok =
        SDL_SetRenderTarget(renderer, copy) == 0 && SDL_RenderCopy(renderer, sdlTex, &rect, nullptr) == 0 &&
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), rect.w * 4) == 0;
    SDL_SetTextureBlendMode(sdlTex, blend);
    SDL_SetTextureColorMod(sdlTex, r, g, b);
    SDL_SetTextureAlphaMod(sdlTex, a);
    // The target goes back first, as viewport and clip apply to the current one.
    SDL_SetRenderTarget(renderer, target);
    SDL_RenderSetViewport(renderer, &viewport);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    SDL_DestroyTexture(copy);
    return ok;
}

}  // namespace eng
