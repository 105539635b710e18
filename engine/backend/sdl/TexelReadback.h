#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace eng {

// The texels of `rect` of `sdlTex` as the software renderer holds them, read back as ARGB8888 (straight
// alpha) through a copy of the rectangle without blend or tint: what a renderer's own pixel work starts
// from once a picture has given its pixels up to the renderer. The renderer's target, viewport and clip
// are left as they were. False (and `argb` unspecified) when SDL cannot.
bool readTexels(SDL_Renderer* renderer, SDL_Texture* sdlTex, const SDL_Rect& rect,
                std::vector<uint32_t>& argb);

}  // namespace eng
