#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/resource/Texture.h"

struct SDL_Surface;

namespace eng {

class Renderer;

// What a laid-out page draws, recorded once and replayed every frame: convex polygons in page pixels
// (origin top-left, y down), each solid or textured, each with the clip rectangle that was active.
//
// Text runs are rasterised white at record time and packed into atlas pages, which also hold a white
// patch for solid fills, so a page of text and boxes goes out as one texture and usually one draw
// call; the runs are tinted by their vertex colour.
class HtmlDisplayList {
public:
    struct Point {
        float x, y;
    };

    HtmlDisplayList() = default;
    ~HtmlDisplayList() { clear(); }
    HtmlDisplayList(const HtmlDisplayList&) = delete;
    HtmlDisplayList& operator=(const HtmlDisplayList&) = delete;

    void clear();
    bool empty() const { return m_ops.empty(); }
    std::size_t opCount() const { return m_ops.size(); }

    // The clip for the operations added after it, in page pixels; a new clip is the intersection with
    // the current one. popClip restores the one before.
    void pushClip(const Rect& clip);
    void popClip();

    void addSolid(const std::vector<Point>& polygon, Color4B color);
    void addRect(const Rect& r, Color4B color);
    // `image` drawn over `dest`; `src` is the part of the picture, in its pixels.
    void addImage(Texture* image, const Rect& dest, const Rect& src,
                  Color4B tint = Color4B(255, 255, 255, 255));
    // A white text run rasterised at `pixelsPerUnit` device pixels per page pixel; takes the surface.
    // `key` names identical runs so they share one atlas entry.
    void addText(SDL_Surface* whiteText, const std::string& key, float x, float top, float pixelsPerUnit,
                 Color4B color);
    // Packs the text runs into the atlas pages. Called once after recording.
    void finish();

    // Draws the operations that meet `view` (page pixels), clipped to it, mapping page point (px, py)
    // to design point (originX + px * scale, originY - py * scale).
    void replay(Renderer& renderer, const Rect& view, float originX, float originY, float scale) const;

    std::size_t atlasPageCount() const { return m_atlas.size(); }

private:
    struct Vertex {
        float x, y, u, v;
    };
    struct Op {
        int texture;  // index into m_textures; -1: atlas page of text entry `entry`
        int entry;    // text entry, or -1
        Color4B color;
        int clip;               // index into m_clips; -1: none
        uint32_t first, count;  // vertices in m_vertices
        Rect bounds;
    };
    struct TextEntry {
        SDL_Surface* surface = nullptr;  // until finish()
        int page = -1;
        int x = 0, y = 0, w = 0, h = 0;
    };
    int solidTexture();
    void addOp(int texture, int entry, Color4B color, const Vertex* v, uint32_t n);

    std::vector<Op> m_ops;
    std::vector<Vertex> m_vertices;
    std::vector<Rect> m_clips;
    std::vector<int> m_clipStack;
    std::vector<RefPtr<Texture>> m_textures;
    // Texture indices of the atlas pages, page 0 first (it holds the white patch).
    std::vector<int> m_atlas;
    std::vector<TextEntry> m_entries;
    std::vector<std::pair<std::string, int>> m_entryKeys;
};

}  // namespace eng
