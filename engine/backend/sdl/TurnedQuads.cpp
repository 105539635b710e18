#include "engine/backend/sdl/TurnedQuads.h"

#include "engine/backend/sdl/TexelReadback.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace eng {

namespace {

// Below this many pixels SDL's own rasteriser costs little.
constexpr int kMinPixels = 64 * 64;

// SDL's software renderer keeps corners in half pixels (one fixed-point bit).
constexpr int kFpBits = 1;

int64_t cross(const SDL_Point& a, const SDL_Point& b, int64_t cx, int64_t cy) {
    return static_cast<int64_t>(b.x - a.x) * (cy - a.y) - static_cast<int64_t>(b.y - a.y) * (cx - a.x);
}

// SDL's top-left rule: which edges own the pixels whose centres lie on them.
bool topLeft(const SDL_Point& a, const SDL_Point& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// n / d truncated towards zero, as C divides, for n stepping by a constant: no division per pixel.
class Quotient {
public:
    Quotient(int64_t n, int64_t step, int64_t d) : m_d(d) {
        split(n, m_q, m_r);
        split(step, m_qs, m_rs);
    }
    int value() const { return static_cast<int>(m_q < 0 && m_r != 0 ? m_q + 1 : m_q); }
    void next() {
        m_q += m_qs;
        m_r += m_rs;
        if (m_r >= m_d) {
            m_r -= m_d;
            ++m_q;
        }
    }

private:
    // Floor division: n = q * d + r, 0 <= r < d.
    void split(int64_t n, int64_t& q, int64_t& r) const {
        q = n / m_d;
        r = n % m_d;
        if (r < 0) {
            r += m_d;
            --q;
        }
    }
    int64_t m_d, m_q = 0, m_r = 0, m_qs = 0, m_rs = 0;
};

int64_t floorDiv(int64_t n, int64_t d) {
    const int64_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

// The pixels x0 <= x < x1 of a row where an edge function w + dx * (x - x0) plus its bias is not negative.
void narrowToEdge(int64_t w, int64_t dx, int bias, int x0, int& from, int& to) {
    const int64_t at = w + bias;
    if (dx == 0) {
        if (at < 0) to = from;
        return;
    }
    if (dx > 0) {
        // at + dx * k >= 0  <=>  k >= ceil(-at / dx)
        const int64_t k = -floorDiv(at, dx);
        if (x0 + k > from) from = static_cast<int>(std::min<int64_t>(x0 + k, to));
    } else {
        // at + dx * k >= 0  <=>  k <= floor(at / -dx)
        const int64_t k = floorDiv(at, -dx);
        if (x0 + k + 1 < to) to = static_cast<int>(std::max<int64_t>(x0 + k + 1, from));
    }
}

bool samePoint(const SDL_Point& a, const SDL_Point& b) {
    return a.x == b.x && a.y == b.y;
}

}  // namespace

TurnedQuads::TurnedQuads(SDL_Renderer* renderer) : m_renderer(renderer) {}

TurnedQuads::~TurnedQuads() {
    for (Shape& s : m_shapes)
        if (s.picture) SDL_DestroyTexture(s.picture);
}

void TurnedQuads::beginFrame() {
    ++m_frame;
    std::erase_if(m_shapes, [this](const Shape& s) {
        if (s.lastFrame + 1 >= m_frame) return false;
        if (s.picture) SDL_DestroyTexture(s.picture);
        return true;
    });
    std::erase_if(m_sources, [this](const Source& s) { return s.lastFrame + 1 < m_frame; });
}

void TurnedQuads::forget(const Texture* tex) {
    for (const Source& s : m_sources)
        if (s.tex == tex) forget(s.sdlTex);
}

void TurnedQuads::forget(SDL_Texture* sdlTex) {
    std::erase_if(m_sources, [sdlTex](const Source& s) { return s.sdlTex == sdlTex; });
    // A shape keeps only its key's pointer; a new texture at the same address must not match it.
    for (Shape& s : m_shapes)
        if (s.sdlTex == sdlTex) s.sdlTex = nullptr;
}

bool TurnedQuads::draw(const Texture* tex, SDL_Texture* sdlTex, const SDL_Vertex* v, const int* indices,
                       const std::function<void()>& beforeDrawing) {
    for (int i = 0; i < 6; ++i)
        if (indices[i] < 0 || indices[i] > 3) return false;
    for (int i = 1; i < 4; ++i) {
        const SDL_Color &a = v[i].color, &b = v[0].color;
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
    }
    int tw = 0, th = 0;
    SDL_Rect view{};
    if (SDL_QueryTexture(sdlTex, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return false;
    SDL_RenderGetViewport(m_renderer, &view);

    // The corners as SDL takes them: whole output pixels (truncated) in half pixels, whole texels.
    SDL_Point d[4], s[4];
    for (int i = 0; i < 4; ++i) {
        const float x = v[i].position.x, y = v[i].position.y, u = v[i].tex_coord.x, t = v[i].tex_coord.y;
        if (!(std::fabs(x) < 1e6f && std::fabs(y) < 1e6f)) return false;
        // SDL refuses texture coordinates outside the texture (and logs it): left to SDL.
        if (!(u >= 0 && u <= 1 && t >= 0 && t <= 1)) return false;
        d[i] = SDL_Point{static_cast<int>(x) * (1 << kFpBits), static_cast<int>(y) * (1 << kFpBits)};
        s[i] = SDL_Point{static_cast<int>(v[i].tex_coord.x * static_cast<float>(tw)),
                         static_cast<int>(v[i].tex_coord.y * static_cast<float>(th))};
    }
    Triangle tri[2];
    int64_t boxX0 = std::numeric_limits<int>::max(), boxY0 = boxX0, boxX1 = std::numeric_limits<int>::min(),
            boxY1 = boxX1;
    SDL_Rect texels{tw, th, 0, 0};
    int texelX1 = 0, texelY1 = 0;
    for (int t = 0; t < 2; ++t) {
        Triangle& tr = tri[t];
        for (int k = 0; k < 3; ++k) {
            tr.d[k] = d[indices[3 * t + k]];
            tr.s[k] = s[indices[3 * t + k]];
        }
        // SDL interpolates up to its texels' far edge included, so it takes the last texel for it.
        int maxX = tr.s[0].x, maxY = tr.s[0].y, minX = maxX, minY = maxY;
        for (const SDL_Point& p : tr.s) {
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        }
        for (SDL_Point& p : tr.s) {
            if (maxX > minX && p.x == maxX) --p.x;
            if (maxY > minY && p.y == maxY) --p.y;
        }
        int64_t x0 = tr.d[0].x, y0 = tr.d[0].y, x1 = x0, y1 = y0;
        for (const SDL_Point& p : tr.d) {
            x0 = std::min<int64_t>(x0, p.x), y0 = std::min<int64_t>(y0, p.y);
            x1 = std::max<int64_t>(x1, p.x), y1 = std::max<int64_t>(y1, p.y);
        }
        // SDL's bounding rectangle, in whole pixels: from the smallest corner, (largest − smallest) wide.
        boxX0 = std::min(boxX0, x0 >> kFpBits), boxY0 = std::min(boxY0, y0 >> kFpBits);
        boxX1 = std::max(boxX1, (x0 >> kFpBits) + ((x1 - x0) >> kFpBits));
        boxY1 = std::max(boxY1, (y0 >> kFpBits) + ((y1 - y0) >> kFpBits));
        for (const SDL_Point& p : tr.s) {
            texels.x = std::min(texels.x, p.x), texels.y = std::min(texels.y, p.y);
            texelX1 = std::max(texelX1, p.x + 1), texelY1 = std::max(texelY1, p.y + 1);
        }
        // SDL multiplies a texel by the doubled area in an int: a quad so large it would overflow is left
        // to SDL (whose caller cuts it).
        const int64_t area = std::llabs(cross(tr.d[0], tr.d[1], tr.d[2].x, tr.d[2].y));
        const int64_t farTexel = std::max({std::abs(tr.s[0].x), std::abs(tr.s[0].y), std::abs(tr.s[1].x),
                                           std::abs(tr.s[1].y), std::abs(tr.s[2].x), std::abs(tr.s[2].y)});
        if (area * (farTexel + 1) >= (int64_t{1} << 30)) return false;
    }
    texels.x = std::clamp(texels.x, 0, tw - 1), texels.y = std::clamp(texels.y, 0, th - 1);
    texels.w = std::clamp(texelX1, texels.x + 1, tw) - texels.x;
    texels.h = std::clamp(texelY1, texels.y + 1, th) - texels.y;
    // Only what the viewport shows is rasterised.
    const SDL_Rect box{static_cast<int>(std::max<int64_t>(boxX0, 0)),
                       static_cast<int>(std::max<int64_t>(boxY0, 0)),
                       static_cast<int>(std::min<int64_t>(boxX1, view.w) - std::max<int64_t>(boxX0, 0)),
                       static_cast<int>(std::min<int64_t>(boxY1, view.h) - std::max<int64_t>(boxY0, 0))};
    if (box.w <= 0 || box.h <= 0) return true;  // nothing of it is shown
    if (box.w * box.h < kMinPixels) return false;

    // The same shape (relative to its box) from the same texture and tint is the same picture.
    const SDL_Point origin{box.x << kFpBits, box.y << kFpBits};
    for (Triangle& tr : tri)
        for (SDL_Point& p : tr.d) p = SDL_Point{p.x - origin.x, p.y - origin.y};
    auto sameKey = [&](const Shape& sh) {
        if (sh.sdlTex != sdlTex || sh.box.w != box.w || sh.box.h != box.h) return false;
        const SDL_Color& c = v[0].color;
        if (sh.color.r != c.r || sh.color.g != c.g || sh.color.b != c.b || sh.color.a != c.a) return false;
        for (int t = 0; t < 2; ++t)
            for (int k = 0; k < 3; ++k)
                if (!samePoint(sh.tri[t].d[k], tri[t].d[k]) || !samePoint(sh.tri[t].s[k], tri[t].s[k]))
                    return false;
        return true;
    };
    beforeDrawing();
    Shape* shape = nullptr;
    for (Shape& sh : m_shapes) {
        if (sameKey(sh)) {
            shape = &sh;
            break;
        }
    }
    if (!shape) {
        const Source* src = sourceFor(tex, sdlTex, texels);
        if (!src) return false;
        // A shape the frame has not drawn yet (last frame's glow, a turn ago) lends its picture.
        for (Shape& sh : m_shapes) {
            if (sh.lastFrame != m_frame) {
                shape = &sh;
                break;
            }
        }
        if (!shape) shape = &m_shapes.emplace_back();
        shape->sdlTex = sdlTex;
        std::copy(std::begin(tri), std::end(tri), std::begin(shape->tri));
        shape->color = v[0].color;
        shape->box = box;
        if (!rasterise(*src, *shape)) {
            shape->sdlTex = nullptr;
            return false;
        }
    }
    shape->box = box;
    shape->lastFrame = m_frame;
    const SDL_Rect from{0, 0, box.w, box.h};
    return SDL_RenderCopy(m_renderer, shape->picture, &from, &box) == 0;
}

const TurnedQuads::Source* TurnedQuads::sourceFor(const Texture* tex, SDL_Texture* sdlTex,
                                                  const SDL_Rect& rect) {
    for (Source& s : m_sources) {
        if (s.sdlTex == sdlTex && s.rect.x <= rect.x && s.rect.y <= rect.y &&
            s.rect.x + s.rect.w >= rect.x + rect.w && s.rect.y + s.rect.h >= rect.y + rect.h) {
            s.lastFrame = m_frame;
            return &s;
        }
    }
    Source out;
    out.tex = tex;
    out.sdlTex = sdlTex;
    out.rect = rect;
    out.lastFrame = m_frame;
    if (!readTexels(m_renderer, sdlTex, rect, out.pixels)) return nullptr;
    m_sources.push_back(std::move(out));
    return &m_sources.back();
}

bool TurnedQuads::rasterise(const Source& src, Shape& shape) {
    const SDL_Rect& box = shape.box;
    if (!shape.picture || shape.pictureW < box.w || shape.pictureH < box.h) {
        if (shape.picture) SDL_DestroyTexture(shape.picture);
        shape.pictureW = std::max(shape.pictureW, box.w);
        shape.pictureH = std::max(shape.pictureH, box.h);
        shape.picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          shape.pictureW, shape.pictureH);
        if (!shape.picture) {
            shape.pictureW = shape.pictureH = 0;
            return false;
        }
        SDL_SetTextureBlendMode(shape.picture, SDL_BLENDMODE_BLEND);
    }
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect area{0, 0, box.w, box.h};
    if (SDL_LockTexture(shape.picture, &area, &pixels, &pitch) != 0) return false;
    for (int y = 0; y < box.h; ++y)
        std::memset(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch, 0,
                    static_cast<std::size_t>(box.w) * 4);

    // The tint, as SDL's triangle blit applies a vertex colour to a texel.
    const SDL_Color c = shape.color;
    const bool tintRgb = c.r != 255 || c.g != 255 || c.b != 255, tintA = c.a != 255;
    for (const Triangle& tr : shape.tri) {
        const SDL_Point &d0 = tr.d[0], &d1 = tr.d[1], &d2 = tr.d[2];
        int64_t area2 = cross(d0, d1, d2.x, d2.y);
        if (area2 == 0) continue;
        const bool clockwise = area2 > 0;
        area2 = std::llabs(area2);
        const int sign = clockwise ? 1 : -1;
        // The triangle's own rectangle, within the box (all relative to the box's corner).
        int x0 = std::min({d0.x, d1.x, d2.x}), y0 = std::min({d0.y, d1.y, d2.y});
        const int x1 = std::max({d0.x, d1.x, d2.x}), y1 = std::max({d0.y, d1.y, d2.y});
        const int rx = x0 >> kFpBits, ry = y0 >> kFpBits;
        const int rw = (x1 - x0) >> kFpBits, rh = (y1 - y0) >> kFpBits;
        const int px0 = std::max(rx, 0), py0 = std::max(ry, 0);
        const int px1 = std::min(rx + rw, box.w), py1 = std::min(ry + rh, box.h);
        if (px0 >= px1 || py0 >= py1) continue;
        const int bias0 = topLeft(d1, d2, clockwise) ? 0 : -1;
        const int bias1 = topLeft(d2, d0, clockwise) ? 0 : -1;
        const int bias2 = topLeft(d0, d1, clockwise) ? 0 : -1;
        // Edge functions per pixel to the right and per row down (the pixel is two half pixels).
        const int64_t dx0 = sign * int64_t{d1.y - d2.y} * 2, dx1 = sign * int64_t{d2.y - d0.y} * 2,
                      dx2 = sign * int64_t{d0.y - d1.y} * 2;
        const int64_t s2s0x = tr.s[0].x - tr.s[2].x, s2s1x = tr.s[1].x - tr.s[2].x;
        const int64_t s2s0y = tr.s[0].y - tr.s[2].y, s2s1y = tr.s[1].y - tr.s[2].y;
        const int64_t s2xArea = tr.s[2].x * area2, s2yArea = tr.s[2].y * area2;
        for (int y = py0; y < py1; ++y) {
            const int64_t cy = 2 * int64_t{y} + 1, cx = 2 * int64_t{px0} + 1;
            const int64_t r0 = sign * cross(d1, d2, cx, cy), r1 = sign * cross(d2, d0, cx, cy),
                          r2 = sign * cross(d0, d1, cx, cy);
            // The row's pixels inside all three edges: only those are visited.
            int from = px0, to = px1;
            narrowToEdge(r0, dx0, bias0, px0, from, to);
            narrowToEdge(r1, dx1, bias1, px0, from, to);
            narrowToEdge(r2, dx2, bias2, px0, from, to);
            if (from >= to) continue;
            const int64_t w0 = r0 + dx0 * (from - px0), w1 = r1 + dx1 * (from - px0);
            Quotient u(w0 * s2s0x + w1 * s2s1x + s2xArea, dx0 * s2s0x + dx1 * s2s1x, area2);
            Quotient t(w0 * s2s0y + w1 * s2s1y + s2yArea, dx0 * s2s0y + dx1 * s2s1y, area2);
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                    static_cast<ptrdiff_t>(y) * pitch);
            for (int x = from; x < to; ++x) {
                const int sx = std::clamp(u.value() - src.rect.x, 0, src.rect.w - 1);
                const int sy = std::clamp(t.value() - src.rect.y, 0, src.rect.h - 1);
                uint32_t p = src.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(src.rect.w) +
                                        static_cast<std::size_t>(sx)];
                if (tintRgb || tintA) {
                    uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                    if (tintRgb) r = r * c.r / 255, g = g * c.g / 255, b = b * c.b / 255;
                    if (tintA) a = a * c.a / 255;
                    p = a << 24 | r << 16 | g << 8 | b;
                }
                row[x] = p;
                u.next();
                t.next();
            }
        }
    }
    SDL_UnlockTexture(shape.picture);
    return true;
}

}  // namespace eng
