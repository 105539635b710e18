#pragma once
#include <cstddef>

#include "engine/base/Geometry.h"

namespace eng {

class Texture;

// One corner of a submitted triangle: position in design points (world space), colour, texture coordinate.
struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;
};

// How submitted triangles combine with what is already drawn.
enum class BlendMode {
    Alpha,     // source over, straight (non-premultiplied) alpha
    Additive,  // adds the source weighted by its alpha: glows and sparkles
};

// What the scene graph draws into. Back ends (a window, an offscreen target, a test recorder) implement it.
class Renderer {
public:
    virtual ~Renderer() = default;
    // Called by the Director around each frame's traversal.
    virtual void beginFrame() {}
    virtual void endFrame() {}
    // `tex` may be null for plain coloured triangles; `indices` index into `vertices`.
    virtual void drawTriangles(const Texture* tex, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    // A picture of which the texture stores only `regionPx` (a trimmed sheet frame: everything of the
    // picture outside the region is fully transparent). `part` are the stored region's four corners,
    // `whole` the whole picture's (texture coordinates reaching past the region); both in the order of
    // the two triangles {0, 1, 2} and {0, 2, 3}. Where filtering follows the quad (a GPU) the region alone
    // maps texels to pixels as the whole picture did (but for how the rasteriser rounds the corners), so by
    // default the region alone is drawn; a renderer whose scaled copies depend on the copied rectangle's
    // size draws the picture as if it were whole.
    virtual void drawTrimmedQuad(const Texture* tex, const Vertex* whole, const Vertex* part,
                                 const Rect& regionPx) {
        (void)whole;
        (void)regionPx;
        static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
        drawTriangles(tex, part, 4, kQuad, 6);
    }
    // Applies to the triangles submitted after it; a node that changes it sets Alpha back when done.
    virtual void setBlendMode(BlendMode) {}
    // Every pixel drawn costs CPU time (a software rasteriser): something that draws much and seldom
    // changes is better drawn once into a picture and that picture drawn each frame.
    virtual bool rasterisesInSoftware() const { return false; }
    // Makes the renderer's own copy of `tex` ahead of its first draw, so that draw costs no upload: at
    // most about `budgetBytes` of pixels this call (the bytes handed over are taken off the budget). True
    // once the copy is whole, or when the renderer keeps none; called again it goes on where it stopped.
    virtual bool prepareTexture(const Texture* /*tex*/, std::size_t& /*budgetBytes*/) { return true; }
    // Holds `tex` ready to be drawn whole over `designRect` (design points), where drawing it scaled
    // costs the renderer a resampling: a screen's background, before the screen that shows it, so its
    // first frame does not pay for it. True once it is held (or nothing needs holding); false while the
    // picture's own copy is not whole yet (prepareTexture), and it is asked again later.
    virtual bool prepareScaled(const Texture* /*tex*/, const Rect& /*designRect*/) { return true; }
};

}  // namespace eng
