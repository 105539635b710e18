#pragma once
#include <SDL.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/core/Renderer.h"

namespace eng {

class Texture;

// Draws the scene graph's triangles with SDL_RenderGeometry on an SDL_Renderer it does not own.
// Vertices arrive in design points (origin bottom-left); the design area is stretched to the whole
// output with exact fit and flipped to SDL's top-left origin. Consecutive submissions with the same
// texture and blend mode are merged into one SDL_RenderGeometry call.
//
// SDL textures are made lazily, one per engine Texture and per SdlRenderer, and are freed when the
// Texture dies or when this renderer is destroyed, whichever comes first.
class TranslucentFill;
class TurnedQuads;
class TintedCopies;

class SdlRenderer : public Renderer {
public:
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The design size mapped onto the output; zero (the default) follows the Director's design resolution.
    void setDesignSize(const Size& designSize) { m_designSize = designSize; }
    void setClearColor(const Color4B& color) { m_clear = color; }
    // Draws the picture at the aspect of `frame` in the largest rectangle that fits the output, centred,
    // with black bars on the other sides (a zero size, the default, fills the whole output).
    void setLetterbox(const Size& frame) { m_letterbox = frame; }
    // The picture's rectangle (x, y from the top-left) in an area of `areaW` × `areaH`.
    static Rect letterboxRect(const Size& frame, float areaW, float areaH);
    // Clears the output and fixes the design-to-pixel mapping for the frame.
    void beginFrame() override;
    // Submits what is still batched. Does not present: the window owner decides when to.
    void endFrame() override;

    void drawTriangles(const Texture* tex, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void drawTrimmedQuad(const Texture* tex, const Vertex* whole, const Vertex* part,
                         const Rect& regionPx) override;
    void setBlendMode(BlendMode mode) override;
    bool rasterisesInSoftware() const override { return m_software; }
    // Uploads a band of rows at a time, converting a format the renderer does not take on the way; the
    // picture's own pixels are given up once the whole copy is made (see setReleasesPixels).
    bool prepareTexture(const Texture* tex, std::size_t& budgetBytes) override;
    // On the software renderer: resamples `tex` to the pixels a copy over `designRect` covers and holds
    // it as a picture drawn there at once would be held.
    bool prepareScaled(const Texture* tex, const Rect& designRect) override;

    // Submits the pending batch now.
    void flush();
    // Plain sprite quads are copied on the software renderer (the default); off, every draw is geometry
    // (comparisons of the two).
    void setQuadCopies(bool enabled) { m_quadCopies = enabled; }
    // Scaled pictures are filtered (the default) or take the nearest texel. SDL's software triangle
    // rasteriser always takes the nearest texel, whatever is set; its copies follow the setting.
    // Applies to the SDL textures made after the call.
    void setSmoothScaling(bool smooth) { m_smooth = smooth; }
    // Once this renderer holds a picture that was decoded from a file, the picture's own pixels are
    // freed (read from the file again should another renderer need them): a window's renderer and the
    // screenshots' keep the only copy. Off by default. Applies to the SDL textures made after the call.
    void setReleasesPixels(bool release) { m_releasePixels = release; }
    // With setReleasesPixels, a freed picture of a megabyte or more hands its pages back to the system at
    // once (a window's renderer, which lives as long as the game). Off for the screenshots' renderers,
    // whose next screenshot would only take the pages again. Off by default.
    void setReturnsFreedMemory(bool giveBack) { m_returnFreedMemory = giveBack; }

    // The pixel format of what the software renderer draws into. For an output without alpha of its own
    // (a window's surface) large translucent fills are drawn with TranslucentFill, several times faster
    // than SDL's fill, their levels within two of it; and on any known output large turned pictures are
    // drawn with TurnedQuads (the same texels, blended in SDL's fast blitter), tinted and faded 1:1
    // copies with TintedCopies (the same tint, blended in SDL's fast blitter). Unknown (the default):
    // SDL's own fill, rasteriser and blitters always.
    void setOutputFormat(Uint32 format);

    SDL_Renderer* sdlRenderer() const { return m_renderer; }
    Size outputSize() const { return m_output; }
    // Draw calls made since beginFrame (SDL_RenderGeometry batches and quad copies).
    int drawCallCount() const { return m_drawCalls; }
    int triangleCount() const { return m_triangles; }
    // Quads drawn with SDL_RenderCopy since beginFrame.
    int copyCount() const { return m_copies; }
    // Untextured rectangles drawn with SDL_RenderFillRect since beginFrame.
    int fillCount() const { return m_fills; }
    // SDL textures currently held for engine textures.
    std::size_t cachedTextureCount() const { return m_bound.size(); }
    // Pictures held resampled to the size they are drawn at (software renderer).
    std::size_t resampledCount() const { return m_resampled.size(); }
    // Parts of pictures so held (the patches of a panel shown at rest).
    std::size_t resampledPartCount() const;
    // Turned pictures drawn without SDL's rasteriser since beginFrame (see setOutputFormat).
    int turnedCount() const { return m_turnedDraws; }
    // The pictures held for them: one per shape drawn (pictures turned alike share one).
    std::size_t turnedPictureCount() const;
    // Tinted copies drawn from a picture tinted once since beginFrame (see setOutputFormat).
    int tintedCount() const { return m_tintedDraws; }
    // Copies of one-colour parts drawn as fills since beginFrame (see uniformPart).
    int flatFillCount() const { return m_flatFills; }

    // The SDL texture this renderer uses for `tex`, created on first use (or finished, when prepareTexture
    // left it half way); null if it has no pixels.
    SDL_Texture* textureFor(const Texture* tex);
    // Called by the binding registry when `tex` is destroyed.
    void forget(const Texture* tex);

private:
    // The picture on its way up to the renderer: its SDL texture (already bound to it), the format that
    // texture holds, and the next row to hand over. One prepared at a time (m_upload); a picture drawn
    // before its turn goes up whole beside it.
    struct Upload {
        const Texture* tex = nullptr;
        SDL_Texture* texture = nullptr;
        uint32_t to = 0;
        int nextRow = 0;
    };
    // Makes and binds the SDL texture for `tex` and starts its upload in `u`; false when `tex` has no pixels.
    bool startUpload(const Texture* tex, Upload& u);
    // Hands the upload's rows over while the budget lasts; true once it is done (or failed: bound to null).
    bool continueUpload(Upload& u, std::size_t& budgetBytes);
    SDL_Texture* boundTexture(const Texture* tex) const;
    void setBoundTexture(const Texture* tex, SDL_Texture* sdlTex);
    Upload m_upload;
    std::vector<uint8_t> m_band;

    void unTransposeForSoftware(std::size_t firstIndex);
    // On the software renderer a sprite quad that is neither rotated nor skewed is blitted with
    // SDL_RenderCopy, far cheaper than rasterising its triangles. False: not such a quad.
    bool copyQuad(const Texture* tex, SDL_Texture* sdlTex, const Vertex* vertices, const int* indices);
    // The same for an untextured rectangle of one colour: filled with SDL_RenderFillRect.
    bool fillQuad(const Vertex* vertices, const int* indices);
    // The quad's corners in output pixels (y down) and its extent, when it is one colour and an
    // axis-aligned rectangle: what copyQuad and fillQuad can draw without geometry.
    bool plainQuad(const Vertex* vertices, const int* indices, float px[4], float py[4], float& x0, float& y0,
                   float& x1, float& y1) const;
    // copyQuad (fillQuad without a texture) for every six indices of the call, geometry for those that
    // are not plain quads; false (nothing drawn) when the call is not made of quads with valid indices.
    bool copyQuads(const Texture* tex, SDL_Texture* sdlTex, const Vertex* vertices, int vertexCount,
                   const int* indices, int indexCount);
    // Appends the triangles to the batch (flushing it first when the texture or blend mode changes).
    void addGeometry(const Texture* tex, SDL_Texture* sdlTex, const Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount);
    void splitWideForSoftware(std::size_t firstIndex, SDL_Texture* sdlTex);

    // On the software renderer a whole picture copied scaled (the background at the frame's size) costs
    // a filtered resampling of every pixel each frame. Drawn at the same whole-pixel size two frames
    // running, it is resampled once into a texture of that size, which later frames copy 1:1; a large
    // opaque picture (a screen's background, never animated in size) at once, from its first frame at a
    // size. Two sizes of one picture are held while both are drawn (the background of two screens
    // through the slide between them); a size not drawn for a frame while another is goes.
    struct Resampled {
        const Texture* tex = nullptr;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;  // the size `texture` holds
        uint64_t lastFrame = 0;
    };
    // A whole picture's scaled size seen in a frame, for the two-frames rule.
    struct ScaledSeen {
        const Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t frame = 0;
    };
    SDL_Texture* resampledFor(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& src,
                              const SDL_FRect& dst);
    void dropResampled(const Texture* tex);
    // Resamples `tex` to w × h and holds it (at most two sizes a picture); null on failure.
    SDL_Texture* holdResampled(const Texture* tex, SDL_Texture* sdlTex, int w, int h);
    void dropResampledWhere(const std::function<bool(const Resampled&)>& drop);
    // Before a frame: sizes not drawn in the last one while another size of their picture was go.
    void pruneResampled();
    std::vector<Resampled> m_resampled;
    std::vector<ScaledSeen> m_scaledSeen;
    uint64_t m_frameNumber = 0;
    // A texture of `w` × `h` in `format` holding `src` of sdlTex (the whole of it when null) as SDL's
    // scaled copy samples it; null on failure.
    SDL_Texture* resample(SDL_Texture* sdlTex, const SDL_Rect* src, int w, int h, Uint32 format);
    // The same for a part of a picture (a nine-slice panel's patch, a label's text in its padded
    // texture) drawn scaled at one size two frames running; kept while it is drawn, dropped after a
    // frame without it, as a dialog's panel closes.
    struct ResampledPart {
        const Texture* tex = nullptr;
        SDL_Rect src{0, 0, 0, 0};
        int w = 0, h = 0;  // the size drawn (and held, once `texture` is made)
        SDL_Texture* texture = nullptr;
        bool used = false;  // drawn in the current frame
    };
    SDL_Texture* resampledPartFor(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& src, int w, int h);
    // On a window: whether every texel of the part `src` of sdlTex is one colour (a panel's flat middle),
    // and which. SDL's filtered copy of such a part, at any size, is that colour on every pixel, so an
    // opaque one is filled instead of resampled: the same pixels at a fraction of the cost. Read back
    // once per part; parts of more than 256 × 256 texels, or drawn at less than four times their texels'
    // area, are not looked at.
    bool uniformPart(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& src, Color4B& colour);
    struct UniformPart {
        const Texture* tex = nullptr;
        SDL_Texture* sdlTex = nullptr;
        SDL_Rect src{0, 0, 0, 0};
        bool uniform = false;
        Color4B colour;
    };
    std::vector<UniformPart> m_uniformParts;
    void dropPartsWhere(const std::function<bool(const ResampledPart&)>& drop);
    std::vector<ResampledPart> m_parts;

    // SDL's software copy stretches the copied rectangle onto the whole-pixel size of the destination,
    // so the filter's sampling grid follows the rectangle: a trimmed frame copied by its stored region
    // would land a fraction of a pixel off the whole picture's grid. Such a frame is drawn from the
    // whole picture (its region on transparent pixels) resampled to the destination's size, which is
    // what copying the untrimmed frame did; kept while it is drawn at that size, dropped after a frame
    // without it.
    struct Trimmed {
        const Texture* tex = nullptr;
        SDL_Rect region{};  // the stored texels
        SDL_Rect whole{};   // the whole picture in the texture's pixels (reaching past the region)
        int w = 0, h = 0;   // the destination size it is resampled to; 0 × 0: the whole picture unscaled
        SDL_Texture* texture = nullptr;
        bool used = false;  // drawn in the current frame
    };
    SDL_Texture* trimmedFor(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& region,
                            const SDL_Rect& whole, int w, int h);
    void dropTrimmed(const Texture* tex);
    // Destroys and forgets the rebuilt pictures `drop` picks.
    void dropTrimmedWhere(const std::function<bool(const Trimmed&)>& drop);
    // A turned or skewed trimmed frame, drawn as geometry over its whole picture.
    void drawTrimmedGeometry(const Texture* tex, SDL_Texture* sdlTex, const Vertex* whole, const Vertex* part,
                             const SDL_Rect& region);
    std::vector<Trimmed> m_trimmed;
    // Copies `from` of sdlTex onto dst with the vertex colour and the blend mode (what copyQuad does once
    // it has its rectangles).
    void copyRect(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& from, const SDL_FRect& dst,
                  int flip, const Color4B& c);

    SDL_Renderer* m_renderer;
    bool m_software = false;
    Size m_designSize;
    Color4B m_clear{0, 0, 0, 255};
    Size m_output;
    Size m_letterbox;
    float m_scaleX = 1, m_scaleY = 1;
    const Texture* m_batchTexture = nullptr;
    SDL_Texture* m_batchSdlTexture = nullptr;
    BlendMode m_blend = BlendMode::Alpha;
    BlendMode m_batchBlend = BlendMode::Alpha;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    std::unordered_set<const Texture*> m_bound;
    int m_drawCalls = 0;
    int m_triangles = 0;
    int m_copies = 0;
    int m_fills = 0;
    int m_turnedDraws = 0;
    int m_tintedDraws = 0;
    int m_flatFills = 0;
    bool m_quadCopies = true;
    // The one SDL texture whose colour, alpha and blend mode a copy has changed, and to what; set again
    // only when they change, and given back to white and opaque before that texture is drawn as geometry
    // or another texture is copied.
    SDL_Texture* m_modTexture = nullptr;
    const Texture* m_modEngineTexture = nullptr;
    Color4B m_modColor{255, 255, 255, 255};
    SDL_BlendMode m_modBlend = SDL_BLENDMODE_BLEND;
    void restoreModulatedTexture();
    bool m_smooth = true;
    bool m_releasePixels = false;
    bool m_returnFreedMemory = false;
    // Smaller translucent fills go to SDL: its fill costs them little.
    static constexpr float kTranslucentCopyMinPixels = 64 * 64;
    std::unique_ptr<TranslucentFill> m_translucentFill;
    // Turned pictures drawn on a window's software renderer (setOutputFormat), not by SDL's rasteriser.
    std::unique_ptr<TurnedQuads> m_turned;
    bool drawTurned(const Texture* tex, SDL_Texture* sdlTex, const Vertex* vertices, const int* indices);
    // Tinted and faded 1:1 copies on a window's software renderer, blended by SDL's fast blitter.
    std::unique_ptr<TintedCopies> m_tinted;
    // What TurnedQuads and TintedCopies read from an SDL texture about to be destroyed goes with it.
    void forgetPixelsOf(SDL_Texture* sdlTex);
};

}  // namespace eng
