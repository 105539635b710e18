#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class Texture;

// A textured quad that is turned (a spinning glow, the splash's gears) drawn on SDL's software renderer
// without SDL's triangle rasteriser, which spends two 64-bit divisions and a generic blend on every pixel
// (1.7 ms for a 270-pixel glow). The quad's two triangles are rasterised here with SDL's own integer
// rules (the same whole-pixel corners, the same top-left edge rule, the same texel for every pixel and
// the same tint), into a picture of their bounding box that SDL then blends 1:1 in its fast blitter:
// the same texels on the same pixels, the blend's levels within three of SDL's triangle blend. A quad whose
// shape comes again (four glows turned alike) is rasterised once a frame.
class TurnedQuads {
public:
    explicit TurnedQuads(SDL_Renderer* renderer);
    ~TurnedQuads();
    TurnedQuads(const TurnedQuads&) = delete;
    TurnedQuads& operator=(const TurnedQuads&) = delete;

    // Draws the quad (`indices`: its two triangles over the four vertices, positioned in output pixels
    // inside the viewport as SDL_RenderGeometry takes them) of `sdlTex` (drawn for `tex`), alpha-blended;
    // false when this does not take it (too small to be worth it, not one tint, too large for SDL's
    // integers), and nothing was drawn. `beforeDrawing` runs once it is taken, before anything is drawn
    // or read (what is batched goes first).
    bool draw(const Texture* tex, SDL_Texture* sdlTex, const SDL_Vertex* vertices, const int* indices,
              const std::function<void()>& beforeDrawing);
    // Before a frame: what the last frame did not draw is given back.
    void beginFrame();
    // Forgets the pixels read from `tex`'s SDL textures (the texture is dying) or from `sdlTex`.
    void forget(const Texture* tex);
    void forget(SDL_Texture* sdlTex);
    std::size_t heldCount() const { return m_shapes.size(); }

private:
    // A triangle as SDL's software renderer holds it: corners in half pixels, texels whole.
    struct Triangle {
        SDL_Point d[3];
        SDL_Point s[3];
    };
    // Texels of a source texture, read back once: the rectangle `rect` of it, as ARGB8888.
    struct Source {
        const Texture* tex = nullptr;
        SDL_Texture* sdlTex = nullptr;
        SDL_Rect rect{};
        std::vector<uint32_t> pixels;
        uint64_t lastFrame = 0;
    };
    // A rasterised quad: its key (source, triangles relative to `at`, tint) and the picture made of it.
    struct Shape {
        SDL_Texture* sdlTex = nullptr;
        Triangle tri[2]{};
        SDL_Color color{};
        SDL_Rect box{};  // in output pixels
        SDL_Texture* picture = nullptr;
        int pictureW = 0, pictureH = 0;
        uint64_t lastFrame = 0;
    };
    const Source* sourceFor(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& rect);
    bool rasterise(const Source& src, Shape& shape);
    SDL_Renderer* m_renderer;
    std::vector<Source> m_sources;
    std::vector<Shape> m_shapes;
    uint64_t m_frame = 1;
};

}  // namespace eng
