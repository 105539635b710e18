/*
 * Gives a litehtml document what it needs from outside: fonts and text widths from SDL_ttf,
 * bundled images and stylesheets, and drawing. Layout asks for metrics and sizes; the draw
 * callbacks then turn boxes, text and borders into rectangles, polygons, images and clips on
 * m_target, and do nothing while it is null. Geometry is in page pixels; only the font faces are
 * opened at page size times m_deviceScale, and their measurements are divided back. The viewport
 * and scale must therefore be set before fonts are created. Addresses pass through BundledPages,
 * so pictures and stylesheets come only from the assets.
 */
#include "engine/backend/html/HtmlContainer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/backend/html/BundledPages.h"
#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/TextureCache.h"

namespace eng {

namespace {

constexpr const char* kTag = "HtmlView";
constexpr const char* kLightFace = "ttf/Roboto-Light.ttf";
constexpr const char* kBoldFace = "ttf/Roboto-Bold.ttf";
constexpr int kDefaultFontSize = 16;
// Segments per rounded corner.
constexpr int kCornerSegments = 8;

using Points = std::vector<HtmlDisplayList::Point>;

Color4B colorOf(const litehtml::web_color& c) {
    return Color4B(c.red, c.green, c.blue, c.alpha);
}

Rect rectOf(const litehtml::position& p) {
    return Rect(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.width),
                static_cast<float>(p.height));
}

// The outline of `r` with elliptic corners, clockwise from the top-left corner's start; always
// 4 × (kCornerSegments + 1) points, so two outlines can be joined point by point.
Points roundedRect(const Rect& r, float tlx, float tly, float trx, float try_, float brx, float bry,
                   float blx, float bly) {
    // Radii that do not fit are scaled down together, as CSS does.
    const float w = r.size.width, h = r.size.height;
    // One factor, the smallest that any side needs, shrinks all eight radii. On a box 100 wide,
    // top radii of 80 and 80 add up to 160, so f is 0.625 and each becomes 50, and the two curves
    // just meet.
    float f = 1;
    auto fit = [&](float sum, float room) {
        if (sum > room && sum > 0) f = std::min(f, room / sum);
    };
    fit(tlx + trx, w), fit(blx + brx, w), fit(tly + bly, h), fit(try_ + bry, h);
    tlx *= f, tly *= f, trx *= f, try_ *= f, brx *= f, bry *= f, blx *= f, bly *= f;
    Points pts;
    pts.reserve(4 * (kCornerSegments + 1));
    // Adds nine points over a quarter turn, both ends included. With zero radii all nine fall on
    // the same spot, which keeps the point count equal between a round and a square corner.
    auto corner = [&](float cx, float cy, float rx, float ry, float startDeg) {
        for (int i = 0; i <= kCornerSegments; ++i) {
            const double a = (startDeg + 90.0 * i / kCornerSegments) * M_PI / 180.0;
            pts.push_back(
                {cx + rx * static_cast<float>(std::cos(a)), cy + ry * static_cast<float>(std::sin(a))});
        }
    };
    // y grows downward: 180° is left, 270° is up.
    corner(r.getMinX() + tlx, r.getMinY() + tly, tlx, tly, 180);
    corner(r.getMaxX() - trx, r.getMinY() + try_, trx, try_, 270);
    corner(r.getMaxX() - brx, r.getMaxY() - bry, brx, bry, 0);
    corner(r.getMinX() + blx, r.getMaxY() - bly, blx, bly, 90);
    return pts;
}

Points roundedRect(const Rect& r, const litehtml::border_radiuses& b) {
    return roundedRect(r, static_cast<float>(b.top_left_x), static_cast<float>(b.top_left_y),
                       static_cast<float>(b.top_right_x), static_cast<float>(b.top_right_y),
                       static_cast<float>(b.bottom_right_x), static_cast<float>(b.bottom_right_y),
                       static_cast<float>(b.bottom_left_x), static_cast<float>(b.bottom_left_y));
}

bool hasRadius(const litehtml::border_radiuses& b) {
    return b.top_left_x || b.top_left_y || b.top_right_x || b.top_right_y || b.bottom_right_x ||
           b.bottom_right_y || b.bottom_left_x || b.bottom_left_y;
}

// Width, style and colour must all allow it: a border 3 wide with style none, or with a fully
// transparent colour, is not drawn.
bool visible(const litehtml::border& b) {
    return b.width > 0 && b.style != litehtml::border_style_none &&
           b.style != litehtml::border_style_hidden && b.color.alpha > 0;
}

// Starts SDL_ttf on first need. TTF_WasInit keeps it from being started a second time, also when
// other code has already done so.
bool ensureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        logOnce(LogLevel::Error, kTag, "ttf-init", "SDL_ttf cannot start: %s", TTF_GetError());
        return false;
    }
    return true;
}

}  // namespace

// Sizes in em build on each other: with the body at 16px, h1 at 2em is 32px, and its margin of
// .67em is taken from that new size, about 21px.
const char* HtmlContainer::defaultStyleSheet() {
    // What a page may take for granted before its own styles: the display of each element, the
    // spacing of paragraphs, headings and lists, bold and italic, links in the game's blue.
    return R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, section, article, nav, main, aside, figure,
figcaption { display: block; }
head, script, style, title, meta, link, base, noscript, template { display: none; }
html { color: #000000; }
body { display: block; margin: 8px; font-family: Roboto; font-size: 16px; line-height: normal; }
p, blockquote, ul, ol, dl, figure { margin-top: 1em; margin-bottom: 1em; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: .83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: .67em; margin: 2.33em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: .83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: .83em; }
sup { vertical-align: super; font-size: .83em; }
center { text-align: center; }
pre { white-space: pre; }
br { display: block; }
hr { border: 1px solid #c8c8c8; margin: .5em 0; }
ul, ol, menu, dir { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
li { display: list-item; }
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0; }
dd { margin-left: 40px; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
img { display: inline-block; }
a:link, a { color: #1f6fb8; text-decoration: underline; }
)css";
}

HtmlContainer::HtmlContainer() = default;

// m_faces owns the open faces and the Font records only borrow them, so each face is closed once
// here. Null entries stand for faces that could not be opened.
HtmlContainer::~HtmlContainer() {
    for (auto& [key, face] : m_faces)
        if (face) TTF_CloseFont(face);
}

// Drops what belongs to one page: its title, a click not yet taken and its pictures. The faces
// stay, since they depend only on weight, slant and pixel size and can serve the next page.
void HtmlContainer::reset() {
    m_caption.clear();
    m_clicked.clear();
    m_images.clear();
}

// A scale of zero or less becomes 1, because the font code divides by it. Fonts created earlier
// keep the pixel size of the old scale, so a new scale needs a new layout with new fonts.
void HtmlContainer::setViewport(int width, int height, float deviceScale) {
    m_viewW = width, m_viewH = height;
    m_deviceScale = deviceScale > 0 ? deviceScale : 1;
}

// The swap hands over the noted link and empties the field together, so one click is reported
// once; "" means there was none.
std::string HtmlContainer::takeClickedLink() {
    std::string link;
    link.swap(m_clicked);
    return link;
}

// Returns a face from the cache or opens it, one for each mix of weight, slant and pixel size. A
// failure is cached as null as well, so the same face is not tried again, and callers must cope
// with null. The pointer is borrowed: m_faces closes it.
TTF_Font* HtmlContainer::openFace(bool bold, bool italic, int pixelSize) {
    const auto key = std::make_tuple(bold, italic, pixelSize);
    if (auto it = m_faces.find(key); it != m_faces.end()) return it->second;
    TTF_Font* font = nullptr;
    const char* face = bold ? kBoldFace : kLightFace;
    auto* fu = FileUtils::getInstance();
    if (!fu->isFileExist(face)) {
        logOnce(LogLevel::Warn, kTag, std::string("face:") + face, "font not found: \"%s\"", face);
    } else if (ensureTtf()) {
        // Faces of our own, not the shared font cache's: the italic style is set on the face itself.
        // The face reads its stream lazily; the stream closes with it.
        if (SDL_RWops* rw = fu->openFile(face)) font = TTF_OpenFontRW(rw, 1, pixelSize);
        if (!font)
            logOnce(LogLevel::Warn, kTag, std::string("face:") + face, "cannot open \"%s\": %s", face,
                    TTF_GetError());
        else if (italic)
            TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
    }
    m_faces[key] = font;
    return font;
}

// Builds a Font record with metrics in page pixels around a face in device pixels. The handle
// given to litehtml is the address of that record, which m_fonts owns, so it is valid until
// delete_font. The requested family is ignored.
litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t*, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
    // Every page is drawn in the game's two Roboto faces: light for text, bold from 600 on.
    auto font = std::make_unique<Font>();
    font->size = std::max(1, size);
    font->decoration = decoration;
    // At scale 2 a 16-pixel font opens its face at 32 pixels, which keeps the glyphs sharp, and
    // the metrics below are halved again so that the layout does not change with the screen.
    const int px = std::max(1, static_cast<int>(std::lround(font->size * m_deviceScale)));
    font->ttf = openFace(weight >= 600, italic == litehtml::fontStyleItalic, px);
    litehtml::font_metrics& m = font->metrics;
    if (font->ttf) {
        font->ascentPx = static_cast<float>(TTF_FontAscent(font->ttf));
        m.ascent = static_cast<int>(std::lround(TTF_FontAscent(font->ttf) / m_deviceScale));
        // SDL_ttf reports the descent as a negative number, while litehtml expects a positive one:
        // -8 at scale 2 becomes 4.
        m.descent = static_cast<int>(std::lround(-TTF_FontDescent(font->ttf) / m_deviceScale));
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        // The top of the letter "x" above the baseline gives the x-height; half the font size
        // stands in when the glyph cannot be measured.
        m.x_height = TTF_GlyphMetrics32(font->ttf, 'x', &minx, &maxx, &miny, &maxy, &advance) == 0
                         ? static_cast<int>(std::lround(maxy / m_deviceScale))
                         : font->size / 2;
    } else {
        // Without a face the layout still gets usable numbers: size 16 gives an ascent of 12, a
        // descent of 4 and an x-height of 8.
        m.ascent = font->size * 3 / 4;
        m.descent = font->size / 4;
        m.x_height = font->size / 2;
    }
    m.height = m.ascent + m.descent;
    // Decorated and italic text is drawn space by space, so underlines run through the gaps.
    m.draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
    if (fm) *fm = m;
    m_fonts.push_back(std::move(font));
    return reinterpret_cast<litehtml::uint_ptr>(m_fonts.back().get());
}

// Removes only the record. The face stays open in m_faces, because other records with the same
// weight, slant and pixel size may share it.
void HtmlContainer::delete_font(litehtml::uint_ptr hFont) {
    auto* f = reinterpret_cast<Font*>(hFont);
    std::erase_if(m_fonts, [f](const std::unique_ptr<Font>& p) { return p.get() == f; });
}

// Measures in device pixels and rounds up in page pixels, so that the box is not narrower than its
// text: 33 at scale 2 becomes 17. A null font, empty text or a failed measurement counts as 0.
int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    auto* f = reinterpret_cast<Font*>(hFont);
    if (!f || !text || !*text) return 0;
    // With no face each byte counts as half the font size, so five letters at size 16 are 40 wide.
    if (!f->ttf) return static_cast<int>(std::strlen(text)) * f->size / 2;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f->ttf, text, &w, &h) != 0) return 0;
    return static_cast<int>(std::ceil(w / m_deviceScale));
}

void HtmlContainer::draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                              litehtml::web_color color, const litehtml::position& pos) {
    auto* f = reinterpret_cast<Font*>(hFont);
    if (!m_target || !f || !text || !*text) return;
    // The text box ends one descent below the baseline: with its bottom at 40 and a descent of 4,
    // the baseline is at 36. Glyphs and decoration lines are all placed from here.
    const float baseline = static_cast<float>(pos.bottom() - f->metrics.descent);
    // Spaces have no pixels to render, but they may still carry a piece of underline, so only the
    // glyph step is skipped for them.
    const bool blank = std::all_of(text, text + std::strlen(text), [](char c) { return c == ' '; });
    if (f->ttf && !blank) {
        // Rendered in white, with the real colour passed separately to addText, so the bitmap does
        // not depend on the colour.
        SDL_Surface* s = TTF_RenderUTF8_Blended(f->ttf, text, SDL_Color{255, 255, 255, 255});
        if (s) {
            // The face address stands for weight, slant and pixel size together, since m_faces
            // holds one face for each mix. The separator keeps digits at the start of the text
            // from running into the address.
            const std::string key = std::to_string(reinterpret_cast<uintptr_t>(f->ttf)) + '\x1f' + text;
            // Uses the unrounded ascent and not metrics.ascent, so the glyphs sit on the baseline
            // without the rounding error of the layout metrics.
            m_target->addText(s, key, static_cast<float>(pos.x), baseline - f->ascentPx / m_deviceScale,
                              m_deviceScale, colorOf(color));
        }
    }
    // A sixteenth of the font size, but at least one device pixel: 2 for size 32, and 0.5 for size
    // 8 at scale 2.
    const float thickness = std::max(1.0f / m_deviceScale, f->size / 16.0f);
    const float width = static_cast<float>(text_width(text, hFont));
    if (f->decoration & litehtml::font_decoration_underline)
        m_target->addRect(Rect(static_cast<float>(pos.x), baseline + thickness, width, thickness),
                          colorOf(color));
    // The line is centred on half the x-height: with the baseline at 36, an x-height of 8 and a
    // thickness of 1, it covers 31.5 to 32.5.
    if (f->decoration & litehtml::font_decoration_linethrough)
        m_target->addRect(Rect(static_cast<float>(pos.x),
                               baseline - f->metrics.x_height / 2.0f - thickness / 2, width, thickness),
                          colorOf(color));
    if (f->decoration & litehtml::font_decoration_overline)
        m_target->addRect(Rect(static_cast<float>(pos.x), baseline - f->metrics.ascent, width, thickness),
                          colorOf(color));
}

// CSS counts 96 pixels and 72 points to the inch, so 12pt is 16 pixels. The integer division
// rounds down: 10pt gives 13.
int HtmlContainer::pt_to_px(int pt) const {
    return pt * 96 / 72;
}

int HtmlContainer::get_default_font_size() const {
    return kDefaultFontSize;
}

// The name has no effect on drawing, because create_font picks the face from weight and slant
// alone.
const litehtml::tchar_t* HtmlContainer::get_default_font_name() const {
    return "Roboto";
}

void HtmlContainer::draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) {
    if (!m_target) return;
    const Rect r = rectOf(marker.pos);
    const Color4B c = colorOf(marker.color);
    switch (marker.marker_type) {
        case litehtml::list_style_type_square:
            m_target->addRect(r, c);
            break;
        case litehtml::list_style_type_circle: {
            const float rx = r.size.width / 2, ry = r.size.height / 2;
            const Points outer = roundedRect(r, rx, ry, rx, ry, rx, ry, rx, ry);
            const float t = std::max(1.0f, r.size.width / 5);
            const Rect in(r.getMinX() + t, r.getMinY() + t, r.size.width - 2 * t, r.size.height - 2 * t);
            const float ix = in.size.width / 2, iy = in.size.height / 2;
            const Points inner = roundedRect(in, ix, iy, ix, iy, ix, iy, ix, iy);
            for (std::size_t i = 0; i < outer.size(); ++i) {
                const std::size_t j = (i + 1) % outer.size();
                m_target->addSolid({outer[i], outer[j], inner[j], inner[i]}, c);
            }
            break;
        }
        case litehtml::list_style_type_none:
            break;
        default: {
            // Numbered markers are drawn by the layout as text; everything else is a disc.
            const float rx = r.size.width / 2, ry = r.size.height / 2;
            m_target->addSolid(roundedRect(r, rx, ry, rx, ry, rx, ry, rx, ry), c);
            break;
        }
    }
}

// The page address is the base only when litehtml passes none of its own, as it may do for a
// picture named in a stylesheet. The result is "" when nothing bundled matches.
std::string HtmlContainer::assetOf(const std::string& src, const char* baseurl) const {
    const std::string base = baseurl && *baseurl ? std::string(baseurl) : m_baseUrl;
    return BundledPages::assetFor(BundledPages::resolve(base, src));
}

// Pictures are stored under src as written, because get_image_size and draw_background look them
// up by that same string. A failed one is stored as null, so it is not tried again before reset().
void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    if (!src || m_images.count(src)) return;
    const std::string asset = assetOf(src, baseurl);
    Texture* tex = nullptr;
    if (asset.empty())
        logOnce(LogLevel::Warn, kTag, std::string("img:") + src, "image \"%s\" is not bundled; not shown",
                src);
    else
        tex = TextureCache::getInstance()->addImage(asset);
    m_images[src] = RefPtr<Texture>(tex);
}

void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*,
                                   litehtml::size& sz) {
    // Zero is set first, so a picture that is unknown or failed to load still gives litehtml a
    // defined size.
    sz.width = sz.height = 0;
    if (!src) return;
    auto it = m_images.find(src);
    if (it == m_images.end() || !it->second) return;
    // An image's own size is its pixel size in page pixels, as in any browser without srcset.
    sz.width = it->second->getPixelsWide();
    sz.height = it->second->getPixelsHigh();
}

// Paints the colour first and then the picture over it. The picture must have gone through
// load_image before, as nothing is loaded while drawing.
void HtmlContainer::draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) {
    if (!m_target) return;
    const Rect clip = rectOf(bg.clip_box);
    if (bg.color.alpha > 0) {
        if (hasRadius(bg.border_radius))
            m_target->addSolid(roundedRect(clip, bg.border_radius), colorOf(bg.color));
        else
            m_target->addRect(clip, colorOf(bg.color));
    }
    if (bg.image.empty()) return;
    auto it = m_images.find(bg.image);
    // The sizes must be above zero, since the code below divides by them and uses them as the loop
    // steps.
    if (it == m_images.end() || !it->second || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
    Texture* tex = it->second.get();
    const float w = static_cast<float>(bg.image_size.width), h = static_cast<float>(bg.image_size.height);
    float x0 = static_cast<float>(bg.position_x), y0 = static_cast<float>(bg.position_y);
    const bool repeatX =
        bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY =
        bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    // Shifts the start by whole tiles to the clip edge or less than one tile before it, so the
    // pattern keeps its phase. With the edge at 0 and tiles 10 wide, a start of 25 moves back
    // three tiles to -5, and a start of -25 moves forward two, also to -5.
    if (repeatX) x0 -= std::ceil((x0 - clip.getMinX()) / w) * w;
    if (repeatY) y0 -= std::ceil((y0 - clip.getMinY()) / h) * h;
    const Rect src(0, 0, static_cast<float>(tex->getPixelsWide()), static_cast<float>(tex->getPixelsHigh()));
    // The first and last tiles may hang over the box, and the clip cuts them off there. It has to
    // be popped below, or it would also cut whatever is drawn next.
    m_target->pushClip(clip);
    // A tile count bound keeps a tiny repeated picture on a huge box from making millions of quads.
    int tiles = 0;
    for (float y = y0; y < clip.getMaxY() && tiles < 4096; y += h) {
        for (float x = x0; x < clip.getMaxX() && tiles < 4096; x += w, ++tiles) {
            m_target->addImage(tex, Rect(x, y, w, h), src);
            // An axis that does not repeat gets a single tile, at the position litehtml computed.
            if (!repeatX) break;
        }
        if (!repeatY) break;
    }
    m_target->popClip();
}

void HtmlContainer::draw_borders(litehtml::uint_ptr, const litehtml::borders& b,
                                 const litehtml::position& pos, bool) {
    if (!m_target) return;
    const Rect r = rectOf(pos);
    const float l = static_cast<float>(b.left.width), t = static_cast<float>(b.top.width);
    const float rt = static_cast<float>(b.right.width), bt = static_cast<float>(b.bottom.width);
    // The ring below has one colour and one run of quads, so it needs all four sides visible and
    // equal in width and colour. Other borders go to the trapezoids further down.
    const bool uniform = b.left.width == b.top.width && b.left.width == b.right.width &&
                         b.left.width == b.bottom.width && colorOf(b.left.color) == colorOf(b.top.color) &&
                         colorOf(b.left.color) == colorOf(b.right.color) &&
                         colorOf(b.left.color) == colorOf(b.bottom.color) && visible(b.left) &&
                         visible(b.top) && visible(b.right) && visible(b.bottom);
    if (uniform && hasRadius(b.radius)) {
        // A ring between the outer outline and the inner one, joined point by point.
        const Points outer = roundedRect(r, b.radius);
        const litehtml::border_radiuses& o = b.radius;
        // The inner curve is the outer radius less the border width, but not below zero: radius 10
        // with a border of 4 leaves 6, and radius 3 leaves a square inner corner. The point count
        // stays the same either way, so the outlines still pair up.
        auto in = [](int radius, float width) { return std::max(0.0f, static_cast<float>(radius) - width); };
        const Rect inside(r.getMinX() + l, r.getMinY() + t, r.size.width - l - rt, r.size.height - t - bt);
        const Points inner =
            roundedRect(inside, in(o.top_left_x, l), in(o.top_left_y, t), in(o.top_right_x, rt),
                        in(o.top_right_y, t), in(o.bottom_right_x, rt), in(o.bottom_right_y, bt),
                        in(o.bottom_left_x, l), in(o.bottom_left_y, bt));
        const Color4B c = colorOf(b.left.color);
        for (std::size_t i = 0; i < outer.size(); ++i) {
            const std::size_t j = (i + 1) % outer.size();
            m_target->addSolid({outer[i], outer[j], inner[j], inner[i]}, c);
        }
        return;
    }
    // Each side a trapezoid, mitred at the corners. Dotted and dashed borders are drawn solid.
    const float x0 = r.getMinX(), y0 = r.getMinY(), x1 = r.getMaxX(), y1 = r.getMaxY();
    if (visible(b.top))
        m_target->addSolid({{x0, y0}, {x1, y0}, {x1 - rt, y0 + t}, {x0 + l, y0 + t}}, colorOf(b.top.color));
    if (visible(b.right))
        m_target->addSolid({{x1, y0}, {x1, y1}, {x1 - rt, y1 - bt}, {x1 - rt, y0 + t}},
                           colorOf(b.right.color));
    if (visible(b.bottom))
        m_target->addSolid({{x1, y1}, {x0, y1}, {x0 + l, y1 - bt}, {x1 - rt, y1 - bt}},
                           colorOf(b.bottom.color));
    if (visible(b.left))
        m_target->addSolid({{x0, y1}, {x0, y0}, {x0 + l, y0 + t}, {x0 + l, y1 - bt}}, colorOf(b.left.color));
}

void HtmlContainer::set_caption(const litehtml::tchar_t* caption) {
    m_caption = caption ? caption : "";
}

void HtmlContainer::set_base_url(const litehtml::tchar_t* base_url) {
    // Resolved against the current base, so a relative one works too: "sub/" on a page in folder
    // "/a/" makes later references start in "/a/sub/". An empty value leaves the base as it was.
    if (base_url && *base_url) m_baseUrl = BundledPages::resolve(m_baseUrl, base_url);
}

void HtmlContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void HtmlContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
    // Only noted here: acting on it may replace the document that is still dispatching the click.
    m_clicked = url ? url : "";
}

void HtmlContainer::set_cursor(const litehtml::tchar_t*) {}

void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // ASCII letters only: the pages are ours and in English.
    bool wordStart = true;
    for (char& c : text) {
        // The character functions need a value in unsigned char range; a plain char may be
        // negative for bytes of UTF-8 text, which is undefined behaviour for them.
        const unsigned char u = static_cast<unsigned char>(c);
        if (tt == litehtml::text_transform_uppercase)
            c = static_cast<char>(std::toupper(u));
        else if (tt == litehtml::text_transform_lowercase)
            c = static_cast<char>(std::tolower(u));
        else if (tt == litehtml::text_transform_capitalize && wordStart)
            c = static_cast<char>(std::toupper(u));
        // Only white space starts a new word, so capitalizing "well-known fact" gives "Well-known
        // Fact".
        wordStart = std::isspace(u) != 0;
    }
}

// Fills text with the bundled stylesheet; when there is none, text and baseurl are left as they
// came.
void HtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url,
                               litehtml::tstring& baseurl) {
    const std::string base = baseurl.empty() ? m_baseUrl : baseurl;
    const std::string full = BundledPages::resolve(base, url);
    const std::string asset = BundledPages::assetFor(full);
    if (asset.empty()) {
        logOnce(LogLevel::Warn, kTag, "css:" + full, "stylesheet \"%s\" is not bundled; not used",
                full.c_str());
        return;
    }
    text = FileUtils::getInstance()->getStringFromFile(asset);
    // Passes back the stylesheet's own address, so that pictures named in it are resolved from its
    // folder and not from the page's: "bg.png" in "/css/main.css" becomes "/css/bg.png".
    baseurl = full;
}

void HtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x,
                             bool valid_y) {
    if (!m_target) return;
    // An axis that is not valid must not limit anything, so it gets a span from -1e7 to 1e7, far
    // beyond the size of a page.
    constexpr float kFar = 1e7f;
    Rect r = rectOf(pos);
    if (!valid_x) r.origin.x = -kFar, r.size.width = 2 * kFar;
    if (!valid_y) r.origin.y = -kFar, r.size.height = 2 * kFar;
    m_target->pushClip(r);
}

// Each call undoes one set_clip. Both test m_target, so pushes and pops stay paired only if the
// target does not change between them.
void HtmlContainer::del_clip() {
    if (m_target) m_target->popClip();
}

// The origin is always zero: the rectangle gives only the size from the last setViewport, in page
// pixels.
void HtmlContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, m_viewW, m_viewH);
}

std::shared_ptr<litehtml::element> HtmlContainer::create_element(const litehtml::tchar_t*,
                                                                 const litehtml::string_map&,
                                                                 const std::shared_ptr<litehtml::document>&) {
    // Null tells litehtml to create its own element for the tag.
    return nullptr;
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    // Media queries see the page-pixel size, so a dense screen does not look wider to a
    // stylesheet; the scale shows only in the resolution.
    media.width = media.device_width = m_viewW;
    media.height = media.device_height = m_viewH;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    // The CSS base of 96 dots per inch times the scale, so scale 2 reports 192.
    media.resolution = static_cast<int>(std::lround(96 * m_deviceScale));
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture = "";
}

}  // namespace eng
