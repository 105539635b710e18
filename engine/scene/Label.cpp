/*
 * Turns a string and a font into wrapped, aligned lines, drawn as one textured quad with a larger
 * outline quad beneath it. relayout() measures and wraps at once when the text, font, box or break
 * mode changes, so the content size is current straight away; glyphs wait for updateTexture(),
 * which draw() calls and which acts when m_textureDirty is set. Both steps must use the same font
 * at the same pixel size, because rendering places lines by the widths stored at layout. Pixel
 * measurements serve rendering; points, pixels divided by the content scale factor, serve the
 * scene. Glyphs are white and tinted by vertex colour.
 */
#include "engine/scene/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Renderer.h"
#include "engine/platform/Log.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/Texture.h"

namespace eng {

namespace {

const char* const kTag = "Label";

// Width in pixels at the font's current size and outline. A string that cannot be measured counts
// as 0, so the wrapping code treats it as fitting.
int widthOf(TTF_Font* font, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Byte length of the UTF-8 sequence that starts with `lead` (1 for stray continuation bytes, so
// malformed text still advances).
std::size_t utf8Length(unsigned char lead) {
    // The highest range is tested first, since each test is open upwards: 0xE2 gives 3, 0xC3 gives
    // 2, and ASCII 0x41 falls through to 1.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Splits `word` into pieces no wider than `maxPx`, between characters; each piece has at least one character.
void breakWord(TTF_Font* font, const std::string& word, int maxPx, std::vector<std::string>& out,
               std::string& current) {
    // Full pieces go to `out`, but the last one stays in `current`, and the caller must push it or
    // lose the end of the text.
    std::size_t i = 0;
    while (i < word.size()) {
        // Clipped to the bytes left, so a sequence cut off at the end of the string cannot move
        // `i` past it.
        const std::size_t n = std::min(utf8Length(static_cast<unsigned char>(word[i])), word.size() - i);
        std::string candidate = current + word.substr(i, n);
        // An empty `current` takes the character whatever its width; otherwise a box narrower than
        // one character would push empty pieces.
        if (!current.empty() && widthOf(font, candidate) > maxPx) {
            out.push_back(current);
            current = word.substr(i, n);
        } else {
            current = std::move(candidate);
        }
        i += n;
    }
}

// Greedy wrapping of one paragraph (no "\n" inside) at spaces.
void wrapParagraph(TTF_Font* font, const std::string& para, int maxPx, bool breakWithoutSpace,
                   std::vector<std::string>& out) {
    // A maxPx of 0 or less means no wrapping: the paragraph stays one line. An empty paragraph
    // also leaves here, as one empty line.
    if (maxPx <= 0 || widthOf(font, para) <= maxPx) {
        out.push_back(para);
        return;
    }
    if (breakWithoutSpace) {
        std::string current;
        breakWord(font, para, maxPx, out, current);
        out.push_back(current);
        return;
    }
    std::string current;
    std::size_t pos = 0;
    // `<=` lets a trailing space yield a last empty word. The loop still ends, because the final
    // word sets `end` to the size and `pos` to one past it.
    while (pos <= para.size()) {
        std::size_t end = para.find(' ', pos);
        if (end == std::string::npos) end = para.size();
        const std::string word = para.substr(pos, end - pos);
        const std::string candidate = current.empty() ? word : current + " " + word;
        // A word wider than maxPx is not split in this mode; it gets a line of its own and sticks
        // out. With room for 10 characters of equal width, "one two three" becomes "one two" and
        // "three", as adding the third word would need 13.
        if (current.empty() || widthOf(font, candidate) <= maxPx) {
            current = candidate;
        } else {
            out.push_back(current);
            current = word;
        }
        pos = end + 1;
    }
    out.push_back(current);
}

}  // namespace

Label::Label() = default;
Label::~Label() = default;

Label* Label::create() {
    auto* label = new Label();
    label->init();
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* label = new Label();
    // False means that the node itself failed to initialise. An unavailable font still gives a
    // label, one that draws nothing. The failed object has not been passed to autorelease(), so it
    // is deleted directly.
    if (!label->initWithTTF(text, fontFile, fontSize, dimensions, hAlign, vAlign)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    if (!init()) return false;
    m_text = text;
    m_fontFile = fontFile;
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlign = hAlign;
    m_vAlign = vAlign;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    // Setting the same text again keeps the layout and the rendered textures, so callers may do it
    // each frame at little cost.
    if (text == m_text) return;
    m_text = text;
    relayout();
}

void Label::setTTF(const std::string& fontFile, float fontSize) {
    if (fontFile == m_fontFile && fontSize == m_fontSize) return;
    m_fontFile = fontFile;
    m_fontSize = fontSize;
    relayout();
}

void Label::setFontSize(float fontSize) {
    setTTF(m_fontFile, fontSize);
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    setAlignment(a, m_vAlign);
}
void Label::setVerticalAlignment(TextVAlignment a) {
    setAlignment(m_hAlign, a);
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == m_hAlign && v == m_vAlign) return;
    // Lines are placed inside the texture by the horizontal alignment; the vertical one only moves the quad.
    if (h != m_hAlign) m_textureDirty = true;
    m_hAlign = h;
    m_vAlign = v;
}

void Label::setWidth(float width) {
    setDimensions(Size(width, m_dimensions.height));
}

void Label::setDimensions(const Size& dimensions) {
    if (dimensions == m_dimensions) return;
    m_dimensions = dimensions;
    relayout();
}

void Label::setOutline(float width, const Color4B& color) {
    // The width is in points and negative values become 0. A new colour alone needs no rendering,
    // since draw() applies it to white glyphs. The outline does not enter the layout either: it
    // spills outside the content size.
    width = std::max(0.0f, width);
    m_outlineColor = color;
    if (width == m_outlineWidth) return;
    m_outlineWidth = width;
    m_textureDirty = true;
}

void Label::setLineBreakWithoutSpace(bool allowed) {
    if (allowed == m_breakWithoutSpace) return;
    m_breakWithoutSpace = allowed;
    relayout();
}

void Label::setContentSize(const Size& size) {
    // Content size is derived; an explicit one becomes the label's dimensions, as a box to align text in.
    if (size == getContentSize()) return;
    setDimensions(size);
}

int Label::pixelSizeFor(float fontSize, float csf) {
    // Rounds to the nearest whole pixel, at least 1: size 17.3 at scale 2 is 34.6 and gives 35,
    // while 0.2 at scale 1 gives 1 instead of 0.
    return std::max(1, static_cast<int>(std::lround(fontSize * csf)));
}

int Label::pixelSize() const {
    return pixelSizeFor(m_fontSize, Director::getInstance()->getContentScaleFactor());
}

void Label::relayout() {
    // Everything derived is reset first, so a label without a usable font ends with no lines and
    // zero text size, and its content size is then just its dimensions.
    m_textureDirty = true;
    m_lines.clear();
    m_lineWidthsPx.clear();
    m_textPx = Size::ZERO;
    m_textSize = Size::ZERO;
    m_lineSkipPx = 0;
    const float csf = Director::getInstance()->getContentScaleFactor();
    TTF_Font* font = m_fontFile.empty() || m_fontSize <= 0
                         ? nullptr
                         : FontCache::getInstance()->getFont(m_fontFile, pixelSize());
    m_hasFont = font != nullptr;
    if (font) {
        // Rounded down so that a line accepted as fitting is not wider than the box. A width of 0
        // turns wrapping off.
        const int maxPx = m_dimensions.width > 0 ? static_cast<int>(std::floor(m_dimensions.width * csf)) : 0;
        std::size_t pos = 0;
        while (true) {
            const std::size_t nl = m_text.find('\n', pos);
            const std::string para =
                m_text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            // Each "\n" starts a new paragraph, so "a\n" gives two lines, the second empty but
            // still counted in the height.
            wrapParagraph(font, para, maxPx, m_breakWithoutSpace, m_lines);
            if (nl == std::string::npos) break;
            pos = nl + 1;
        }
        // An empty text has no lines, so it measures zero in both directions.
        if (m_text.empty()) m_lines.clear();
        m_lineSkipPx = TTF_FontLineSkip(font);
        int widest = 0;
        for (const std::string& line : m_lines) {
            const int w = widthOf(font, line);
            m_lineWidthsPx.push_back(w);
            widest = std::max(widest, w);
        }
        const int lines = static_cast<int>(m_lines.size());
        // The last line counts with the font's full height, the others with the line skip: 3 lines
        // with skip 40 and height 38 take 2 * 40 + 38 = 118 pixels.
        const int heightPx = lines == 0 ? 0 : (lines - 1) * m_lineSkipPx + TTF_FontHeight(font);
        m_textPx = Size(static_cast<float>(widest), static_cast<float>(heightPx));
        m_textSize = m_textPx / csf;
    }
    Size content = m_textSize;
    // Each axis is overridden on its own: a fixed width with height 0 keeps the width and lets the
    // height follow the wrapped lines.
    if (m_dimensions.width > 0) content.width = m_dimensions.width;
    if (m_dimensions.height > 0) content.height = m_dimensions.height;
    // The base version is named on purpose. Label's own setContentSize() would store this derived
    // size as the dimensions, and the label would stop following its text.
    Node::setContentSize(content);
}

const Texture* Label::getTexture() const {
    // Null until a draw has rendered the text. After a change it is still the previous picture
    // until the next visible draw.
    return m_texture.get();
}

namespace {

// The lines of a label drawn white into a transparent surface of w × h pixels, each line `lineSkip`
// below the one before and moved `inset` pixels right and down, in the font's current outline.
SDL_Surface* renderLines(TTF_Font* font, const std::vector<std::string>& lines,
                         const std::vector<int>& widths, int lineSkip, int w, int h, int inset,
                         TextHAlignment align, const std::string& fontFile) {
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!block) {
        ENG_LOGW(kTag, "cannot make a %dx%d text surface: %s", w, h, SDL_GetError());
        return nullptr;
    }
    // Transparent but white, so that a renderer which filters between texels does not mix dark
    // colour into the glyph edges.
    SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
    // Alignment uses the width without the inset, so the plain and outlined pictures place their
    // lines alike. With text 100 wide and an inset of 3 the surface is 106, textW is 100, and a
    // centred line of 60 starts at x = 20 in both.
    const int textW = w - 2 * inset;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty line draws nothing but keeps its place, since the vertical position comes from
        // the index `i`.
        if (lines[i].empty()) continue;
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!glyphs) {
            logOnce(LogLevel::Warn, kTag, "render:" + fontFile, "cannot render text in %s: %s",
                    fontFile.c_str(), TTF_GetError());
            continue;
        }
        int x = 0;
        if (align == TextHAlignment::Center) x = (textW - widths[i]) / 2;
        if (align == TextHAlignment::Right) x = textW - widths[i];
        // An outlined glyph run is `inset` larger on every side, so it starts `inset` earlier.
        const int outline = TTF_GetFontOutline(font);
        SDL_Rect dst{x + inset - outline, static_cast<int>(i) * lineSkip + inset - outline, glyphs->w,
                     glyphs->h};
        // Copy, not blend: blending white glyphs onto a transparent surface would darken their edges.
        SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(glyphs, nullptr, block, &dst);
        SDL_FreeSurface(glyphs);
    }
    return block;
}

}  // namespace

void Label::updateTexture() {
    if (!m_textureDirty) return;
    // Cleared before the work, so a failed render is not tried again on each draw, but at the next
    // change that sets the flag.
    m_textureDirty = false;
    m_texture.reset();
    m_outlineTexture.reset();
    m_outlinePx = 0;
    if (!m_hasFont || m_textPx.width <= 0 || m_textPx.height <= 0) return;
    TTF_Font* font = FontCache::getInstance()->getFont(m_fontFile, pixelSize());
    if (!font) return;
    const int w = static_cast<int>(m_textPx.width), h = static_cast<int>(m_textPx.height);
    ++m_renderCount;
    if (SDL_Surface* block =
            renderLines(font, m_lines, m_lineWidthsPx, m_lineSkipPx, w, h, 0, m_hAlign, m_fontFile))
        m_texture = Texture::createWithSurface(block);
    const float csf = Director::getInstance()->getContentScaleFactor();
    const int outline = static_cast<int>(std::lround(m_outlineWidth * csf));
    if (outline > 0) {
        // The font is shared with every label of its size: its outline is set for these glyphs only.
        TTF_SetFontOutline(font, outline);
        SDL_Surface* block = renderLines(font, m_lines, m_lineWidthsPx, m_lineSkipPx, w + 2 * outline,
                                         h + 2 * outline, outline, m_hAlign, m_fontFile);
        // Must run even when no surface was made, or other labels sharing this font would be
        // measured and rendered with the outline.
        TTF_SetFontOutline(font, 0);
        if (block) {
            m_outlineTexture = Texture::createWithSurface(block);
            m_outlinePx = outline;
        }
    }
}

void Label::draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity) {
    // A label that cannot be seen renders its glyphs only once it shows.
    if (displayedOpacity == 0 || m_textColor.a == 0) return;
    updateTexture();
    if (!m_texture) return;
    const Size box = getContentSize();
    // Zero means left and bottom, as y grows upwards here. A 120x30 text centred in a 200x50 box
    // starts at (40, 10); a text larger than its box gets a negative offset and overflows evenly
    // on both sides.
    float x = 0, y = 0;
    if (m_hAlign == TextHAlignment::Center) x = (box.width - m_textSize.width) / 2;
    if (m_hAlign == TextHAlignment::Right) x = box.width - m_textSize.width;
    if (m_vAlign == TextVAlignment::Top) y = box.height - m_textSize.height;
    if (m_vAlign == TextVAlignment::Center) y = (box.height - m_textSize.height) / 2;
    const Color3B& c = getDisplayedColor();
    // Channels multiply as fractions of 255 and round down: opacity 128 with text alpha 128 gives
    // 16384 / 255 = 64.
    const Color4B col(static_cast<uint8_t>(c.r * m_textColor.r / 255),
                      static_cast<uint8_t>(c.g * m_textColor.g / 255),
                      static_cast<uint8_t>(c.b * m_textColor.b / 255),
                      static_cast<uint8_t>(displayedOpacity * m_textColor.a / 255));
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    const auto quad = [&](const Texture* texture, float pad, const Color4B& colour) {
        const float x0 = x - pad, y0 = y - pad, x1 = x + m_textSize.width + pad,
                    y1 = y + m_textSize.height + pad;
        // Corners run from bottom left anticlockwise. Texture row 0 is the top of the picture, so
        // the lower corners take v = 1.
        const Vertex v[4] = {{world.apply({x0, y0}), colour, {0, 1}},
                             {world.apply({x1, y0}), colour, {1, 1}},
                             {world.apply({x1, y1}), colour, {1, 0}},
                             {world.apply({x0, y1}), colour, {0, 0}}};
        renderer.drawTriangles(texture, v, 4, kQuad, 6);
    };
    // Drawn first so that the text covers its inner part. The padding goes back to points, 3
    // pixels at scale 2 being 1.5, which lines the larger picture up with the text. The node's
    // opacity applies to the outline, its colour does not.
    if (m_outlineTexture && m_outlineColor.a > 0) {
        const float pad = static_cast<float>(m_outlinePx) / Director::getInstance()->getContentScaleFactor();
        quad(m_outlineTexture.get(), pad,
             Color4B(m_outlineColor.r, m_outlineColor.g, m_outlineColor.b,
                     static_cast<uint8_t>(displayedOpacity * m_outlineColor.a / 255)));
    }
    quad(m_texture.get(), 0, col);
}

}  // namespace eng
