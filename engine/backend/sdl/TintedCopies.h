#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

class Texture;

// A tinted or faded picture copied 1:1 on SDL's software renderer (a label's text in its colour, the
// roll's selector in its step's colour) is blended by SDL's generic modulating blitter, a pixel at a time
// with divisions: about six times the cost of its fast blitter. Here the part is tinted once, as that
// blitter tints (each channel times the colour / 255, alpha times the opacity / 255), into a picture the
// fast blitter then blends: the same tinted pixels, blended within three levels of SDL's. From the second
// frame a part is drawn in (its texels are read back then, not on the frame that shows it first); kept
// while it is drawn in that colour, given back after a frame without it.
class TintedCopies {
public:
    explicit TintedCopies(SDL_Renderer* renderer);
    ~TintedCopies();
    TintedCopies(const TintedCopies&) = delete;
    TintedCopies& operator=(const TintedCopies&) = delete;

    // The part `from` of `sdlTex` (drawn for `tex`) tinted by `color`, to be copied 1:1 with
    // SDL_BLENDMODE_BLEND and no modulation; null when it is too small to be worth it, seen for the first
    // time, or SDL fails.
    SDL_Texture* tinted(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& from, const Color4B& color);
    // Before a frame: what the last frame did not draw is given back.
    void beginFrame();
    // Forgets what was read from `tex`'s SDL textures (the texture is dying) or from `sdlTex`.
    void forget(const Texture* tex);
    void forget(SDL_Texture* sdlTex);
    std::size_t heldCount() const { return m_tints.size(); }

private:
    struct Source {
        const Texture* tex = nullptr;
        SDL_Texture* sdlTex = nullptr;
        SDL_Rect rect{};
        std::vector<uint32_t> pixels;  // ARGB8888; none yet: seen once
        uint64_t lastFrame = 0;
    };
    struct Tint {
        const Texture* tex = nullptr;
        SDL_Texture* sdlTex = nullptr;
        SDL_Rect rect{};
        Color4B color;
        SDL_Texture* picture = nullptr;
        int pictureW = 0, pictureH = 0;
        uint64_t lastFrame = 0;
    };
    const Source* sourceFor(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& rect);
    bool paint(const Source& src, Tint& tint);
    SDL_Renderer* m_renderer;
    std::vector<Source> m_sources;
    std::vector<Tint> m_tints;
    uint64_t m_frame = 1;
};

}  // namespace eng
