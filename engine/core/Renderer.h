#pragma once
#include "engine/base/Geometry.h"

namespace eng {

class Texture;

// One corner of a submitted triangle: position in design points (world space), colour, texture coordinate.
struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;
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
};

}  // namespace eng
