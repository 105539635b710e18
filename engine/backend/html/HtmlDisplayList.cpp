/*
 * Records a page's drawing as flat polygons, packs its text into atlas textures and replays the
 * result through a Renderer, clipped and scaled. The add calls end in addOp, which stores an op
 * that refers by index to shared lists of vertices, clips, textures and text entries, so those
 * lists grow together and are emptied together by clear. The order is to record first, with
 * pushClip and popClip around what they bound, then call finish, then replay as often as needed.
 * Until finish has run, solid and text ops carry texture -1, which replay skips.
 */
#include "engine/backend/html/HtmlDisplayList.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/Renderer.h"
#include "engine/platform/Log.h"

namespace eng {

namespace {

constexpr const char* kTag = "HtmlView";
// Atlas pages: wide enough for a line of large text, short enough for any renderer's texture limit.
constexpr int kAtlasWidth = 2048;
constexpr int kAtlasMaxHeight = 4096;
// Between runs, so linear filtering never blends a neighbour in.
constexpr int kPadding = 2;
// Side in pixels of the opaque white square at (kPadding, kPadding) on atlas page 0.
constexpr int kWhitePatch = 4;

// Rectangles that do not overlap give a size of zero, never a negative one: 0..10 and 20..30 give
// x0 = 20 and width max(0, -10) = 0. replay relies on this to drop ops whose clip is empty.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

}  // namespace

// Surfaces still held are those recorded since the last finish, which frees its own and nulls the
// pointers, so none is freed twice.
void HtmlDisplayList::clear() {
    for (TextEntry& e : m_entries)
        if (e.surface) SDL_FreeSurface(e.surface);
    m_ops.clear();
    m_vertices.clear();
    m_clips.clear();
    m_clipStack.clear();
    m_textures.clear();
    m_atlas.clear();
    m_entries.clear();
    m_entryKeys.clear();
}

// Each stored clip is already cut to the one around it, so an op needs a single clip index however
// deep the nesting: 50..200 pushed inside 0..100 is stored as 50..100.
void HtmlDisplayList::pushClip(const Rect& clip) {
    Rect r = clip;
    if (!m_clipStack.empty()) r = intersect(m_clips[static_cast<std::size_t>(m_clipStack.back())], clip);
    m_clips.push_back(r);
    m_clipStack.push_back(static_cast<int>(m_clips.size() - 1));
}

// Only the stack shrinks. The rectangle stays in m_clips because recorded ops refer to it by
// index. An unmatched pop does nothing.
void HtmlDisplayList::popClip() {
    if (!m_clipStack.empty()) m_clipStack.pop_back();
}

// The `entry` value tells the kinds apart: -2 is a solid fill, -1 an image, and 0 or more an index
// into m_entries. `texture` is -1 until finish resolves it, except for images, whose index is
// known at once. The bounding box is kept so that replay can skip or accept the whole polygon
// without looking at its vertices.
void HtmlDisplayList::addOp(int texture, int entry, Color4B color, const Vertex* v, uint32_t n) {
    if (n < 3) return;
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (uint32_t i = 0; i < n; ++i) {
        x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
    }
    Op op{texture,
          entry,
          color,
          m_clipStack.empty() ? -1 : m_clipStack.back(),
          static_cast<uint32_t>(m_vertices.size()),
          n,
          Rect(x0, y0, x1 - x0, y1 - y0)};
    m_vertices.insert(m_vertices.end(), v, v + n);
    m_ops.push_back(op);
}

// The polygon must be convex, since replay clips it as such and splits it into a fan of triangles
// from its first point.
void HtmlDisplayList::addSolid(const std::vector<Point>& polygon, Color4B color) {
    if (color.a == 0 || polygon.size() < 3) return;
    std::vector<Vertex> v;
    v.reserve(polygon.size());
    for (const Point& p : polygon) v.push_back({p.x, p.y, 0, 0});
    // Solid fills sample the white patch of atlas page 0; its coordinates are known after finish().
    addOp(-1, -2, color, v.data(), static_cast<uint32_t>(v.size()));
}

void HtmlDisplayList::addRect(const Rect& r, Color4B color) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    addSolid({{r.getMinX(), r.getMinY()},
              {r.getMaxX(), r.getMinY()},
              {r.getMaxX(), r.getMaxY()},
              {r.getMinX(), r.getMaxY()}},
             color);
}

void HtmlDisplayList::addImage(Texture* image, const Rect& dest, const Rect& src, Color4B tint) {
    if (!image || dest.size.width <= 0 || dest.size.height <= 0) return;
    const float tw = static_cast<float>(image->getPixelsWide()),
                th = static_cast<float>(image->getPixelsHigh());
    if (tw <= 0 || th <= 0) return;
    int index = -1;
    // One slot per distinct image, so repeated pictures share an index and can share a batch in
    // replay.
    for (std::size_t i = 0; i < m_textures.size(); ++i)
        if (m_textures[i].get() == image) index = static_cast<int>(i);
    if (index < 0) {
        m_textures.emplace_back(image);
        index = static_cast<int>(m_textures.size() - 1);
    }
    // `src` is in image pixels and is divided by the image size: 32..64 of a 128 pixel wide image
    // becomes u 0.25..0.5.
    const float u0 = src.getMinX() / tw, u1 = src.getMaxX() / tw, v0 = src.getMinY() / th,
                v1 = src.getMaxY() / th;
    const Vertex v[4] = {{dest.getMinX(), dest.getMinY(), u0, v0},
                         {dest.getMaxX(), dest.getMinY(), u1, v0},
                         {dest.getMaxX(), dest.getMaxY(), u1, v1},
                         {dest.getMinX(), dest.getMaxY(), u0, v1}};
    addOp(index, -1, tint, v, 4);
}

// Takes ownership of `whiteText`: it is freed here when nothing is drawn or the key is already
// known, and otherwise kept until finish or clear. The key must therefore identify the rendered
// pixels completely, because a second run with the same key shows the first one's surface. Colour
// need not be part of it, as it is applied per op.
void HtmlDisplayList::addText(SDL_Surface* whiteText, const std::string& key, float x, float top,
                              float pixelsPerUnit, Color4B color) {
    if (!whiteText) return;
    if (color.a == 0 || whiteText->w <= 0 || whiteText->h <= 0 || pixelsPerUnit <= 0) {
        SDL_FreeSurface(whiteText);
        return;
    }
    int entry = -1;
    for (const auto& [k, e] : m_entryKeys)
        if (k == key) entry = e;
    if (entry < 0) {
        TextEntry e;
        e.surface = whiteText;
        // Larger runs are cut to what one page can hold. The height limit is 4096 - 4 - 6 = 4086,
        // so even a run placed under the white patch, at y = 8, ends with its padding at exactly
        // 4096.
        e.w = std::min(whiteText->w, kAtlasWidth - 2 * kPadding);
        e.h = std::min(whiteText->h, kAtlasMaxHeight - kWhitePatch - 3 * kPadding);
        m_entries.push_back(e);
        entry = static_cast<int>(m_entries.size() - 1);
        m_entryKeys.emplace_back(key, entry);
    } else {
        SDL_FreeSurface(whiteText);
    }
    const TextEntry& e = m_entries[static_cast<std::size_t>(entry)];
    // Surface pixels become page units: a run 200 pixels wide at 2 pixels per unit covers 100
    // units. The texture coordinates stay zero until finish has placed the entry.
    const float w = static_cast<float>(e.w) / pixelsPerUnit, h = static_cast<float>(e.h) / pixelsPerUnit;
    const Vertex v[4] = {{x, top, 0, 0}, {x + w, top, 0, 0}, {x + w, top + h, 0, 0}, {x, top + h, 0, 0}};
    addOp(-1, entry, color, v, 4);
}

// Places every text entry, builds the atlas textures, frees the surfaces and fills in the texture
// and coordinates of the solid and text ops.
void HtmlDisplayList::finish() {
    // Shelf packing, tallest runs first; the white patch opens page 0.
    std::vector<int> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m_entries[static_cast<std::size_t>(a)].h > m_entries[static_cast<std::size_t>(b)].h;
    });
    struct Page {
        int height = 0;
    };
    std::vector<Page> pages(1);
    // The patch covers 2..6, so the first run starts at x = 8. A run of 100 by 30 goes to (8, 2),
    // moves x to 110 and makes the page 2 + 30 + 2 = 34 high.
    int x = kPadding + kWhitePatch + kPadding, y = kPadding, shelf = kWhitePatch;
    for (int i : order) {
        TextEntry& e = m_entries[static_cast<std::size_t>(i)];
        if (x + e.w + kPadding > kAtlasWidth) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        // Checked after the shelf wrap, so y is already the top of the new shelf. Since heights
        // only fall along the order, later runs on a shelf never outgrow its first one.
        if (y + e.h + kPadding > kAtlasMaxHeight) {
            pages.back().height = y;
            pages.emplace_back();
            x = kPadding, y = kPadding, shelf = 0;
        }
        e.page = static_cast<int>(pages.size() - 1);
        e.x = x, e.y = y;
        x += e.w + kPadding;
        shelf = std::max(shelf, e.h);
        pages.back().height = y + shelf + kPadding;
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Without any text the recorded height is 0, and the minimum of 8 still leaves room for
        // the white patch.
        const int h = std::max(kWhitePatch + 2 * kPadding, pages[p].height);
        SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, kAtlasWidth, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!page) {
            ENG_LOGW(kTag, "cannot make a %dx%d text atlas: %s", kAtlasWidth, h, SDL_GetError());
            continue;
        }
        // Transparent but white, so that linear filtering at glyph edges fades only the alpha and
        // does not darken the colour.
        SDL_FillRect(page, nullptr, SDL_MapRGBA(page->format, 255, 255, 255, 0));
        if (p == 0) {
            SDL_Rect white{kPadding, kPadding, kWhitePatch, kWhitePatch};
            SDL_FillRect(page, &white, SDL_MapRGBA(page->format, 255, 255, 255, 255));
        }
        for (TextEntry& e : m_entries) {
            if (e.page != static_cast<int>(p) || !e.surface) continue;
            // Copies the alpha as it is; blending would mix the run with the page's transparent
            // pixels instead.
            SDL_SetSurfaceBlendMode(e.surface, SDL_BLENDMODE_NONE);
            SDL_Rect src{0, 0, e.w, e.h}, dst{e.x, e.y, e.w, e.h};
            SDL_BlitSurface(e.surface, &src, page, &dst);
        }
        Texture* tex = Texture::createWithSurface(page, "html-text-atlas");
        if (!tex) continue;
        m_textures.emplace_back(tex);
        // A page that could not be made keeps -1 in its slot, or has no slot if it was the last.
        // Both give its ops texture -1 below, and replay leaves them out.
        m_atlas.resize(p + 1, -1);
        m_atlas[p] = static_cast<int>(m_textures.size() - 1);
    }
    for (TextEntry& e : m_entries) {
        if (e.surface) SDL_FreeSurface(e.surface);
        e.surface = nullptr;
    }
    for (Op& op : m_ops) {
        if (op.texture >= 0) continue;
        const int page = op.entry == -2 ? 0 : m_entries[static_cast<std::size_t>(op.entry)].page;
        const int texIndex = page >= 0 && page < static_cast<int>(m_atlas.size())
                                 ? m_atlas[static_cast<std::size_t>(page)]
                                 : -1;
        op.texture = texIndex;
        if (texIndex < 0) continue;
        const Texture* tex = m_textures[static_cast<std::size_t>(texIndex)].get();
        const float tw = static_cast<float>(tex->getPixelsWide()),
                    th = static_cast<float>(tex->getPixelsHigh());
        Vertex* v = &m_vertices[op.first];
        if (op.entry == -2) {
            // The centre of the patch, pixel 4 in both directions, so filtering reads white texels
            // only.
            const float u = (kPadding + kWhitePatch / 2.0f) / tw, w = (kPadding + kWhitePatch / 2.0f) / th;
            for (uint32_t i = 0; i < op.count; ++i) v[i].u = u, v[i].v = w;
        } else {
            const TextEntry& e = m_entries[static_cast<std::size_t>(op.entry)];
            const float u0 = e.x / tw, u1 = (e.x + e.w) / tw, v0 = e.y / th, v1 = (e.y + e.h) / th;
            // The corner order must match the quad built in addText: top left, top right, bottom
            // right, bottom left.
            v[0].u = u0, v[0].v = v0, v[1].u = u1, v[1].v = v0, v[2].u = u1, v[2].v = v1, v[3].u = u0,
            v[3].v = v1;
        }
    }
}

void HtmlDisplayList::replay(Renderer& renderer, const Rect& view, float originX, float originY,
                             float scale) const {
    std::vector<eng::Vertex> out;
    std::vector<int> indices;
    const Texture* batchTexture = nullptr;
    bool batchQuads = true;
    // Sends the collected triangles and starts a new batch. Ops are taken in recorded order and a
    // batch ends whenever its state changes, so later ops still paint over earlier ones.
    auto flush = [&] {
        if (!indices.empty())
            renderer.drawTriangles(batchTexture, out.data(), static_cast<int>(out.size()), indices.data(),
                                   static_cast<int>(indices.size()));
        out.clear();
        indices.clear();
    };
    // Sutherland–Hodgman against the four sides of the clip; the polygons are convex, so are the results.
    std::vector<Vertex> a, b;
    for (const Op& op : m_ops) {
        if (op.texture < 0) continue;
        const Rect clip = op.clip >= 0 ? intersect(view, m_clips[static_cast<std::size_t>(op.clip)]) : view;
        if (clip.size.width <= 0 || clip.size.height <= 0 || !clip.intersectsRect(op.bounds)) continue;
        // Clipping works on a copy, as the recorded vertices are needed again for the next replay.
        a.assign(m_vertices.begin() + op.first, m_vertices.begin() + op.first + op.count);
        const bool inside = op.bounds.getMinX() >= clip.getMinX() && op.bounds.getMaxX() <= clip.getMaxX() &&
                            op.bounds.getMinY() >= clip.getMinY() && op.bounds.getMaxY() <= clip.getMaxY();
        if (!inside) {
            for (int side = 0; side < 4 && a.size() >= 3; ++side) {
                const bool isX = side < 2;
                const float limit = side == 0   ? clip.getMinX()
                                    : side == 1 ? clip.getMaxX()
                                    : side == 2 ? clip.getMinY()
                                                : clip.getMaxY();
                const bool keepAbove = side == 0 || side == 2;
                auto value = [&](const Vertex& p) { return isX ? p.x : p.y; };
                auto in = [&](const Vertex& p) { return keepAbove ? value(p) >= limit : value(p) <= limit; };
                b.clear();
                for (std::size_t i = 0; i < a.size(); ++i) {
                    const Vertex& p = a[i];
                    const Vertex& q = a[(i + 1) % a.size()];
                    if (in(p)) b.push_back(p);
                    // The edge crosses the limit, so its two values differ and the division is
                    // never by zero. Texture coordinates are cut in proportion: an edge from x 0
                    // to 100 with u 0 to 1, cut at 50, gets t = 0.5 and u = 0.5.
                    if (in(p) != in(q)) {
                        const float t = (limit - value(p)) / (value(q) - value(p));
                        b.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t,
                                     p.v + (q.v - p.v) * t});
                    }
                }
                a.swap(b);
            }
            if (a.size() < 3) continue;
        }
        // Boxes go without a texture: a renderer fills a plain rectangle far faster than it samples the
        // atlas's white patch over it (SDL's software renderer by a factor of ten for a page background).
        const Texture* tex =
            op.entry == -2 ? nullptr : m_textures[static_cast<std::size_t>(op.texture)].get();
        // Quads and other polygons go in separate calls, so that a renderer can take a call of quads six
        // indices at a time (SDL's software renderer copies and fills them instead of rasterising).
        const bool quad = a.size() == 4;
        if (tex != batchTexture || quad != batchQuads || out.size() + a.size() > 16384) {
            flush();
            batchTexture = tex;
            batchQuads = quad;
        }
        const int base = static_cast<int>(out.size());
        // Page y grows downwards and the renderer's upwards, hence the minus: with originY 600 and
        // scale 2, page y 100 lands at 400.
        for (const Vertex& p : a)
            out.push_back({Vec2(originX + p.x * scale, originY - p.y * scale), op.color, Vec2(p.u, p.v)});
        // A fan around the first vertex: four corners give 0,1,2 and 0,2,3, the six indices of a
        // quad, and n corners give n - 2 triangles.
        for (std::size_t i = 1; i + 1 < a.size(); ++i) {
            indices.push_back(base);
            indices.push_back(base + static_cast<int>(i));
            indices.push_back(base + static_cast<int>(i) + 1);
        }
    }
    flush();
}

}  // namespace eng
