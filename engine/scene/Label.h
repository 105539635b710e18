#pragma once
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace eng {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// A text in a TrueType font (SDL2_ttf).
//
// The font is opened at (size in points × content scale factor) pixels, so text stays sharp at both asset
// definitions; sizes reported by the label are points. "\n" starts a new line. With a line width (from
// `dimensions.width` or setWidth) lines wrap at spaces; a word longer than the width is broken between
// characters only when line breaks without space are allowed, otherwise it overflows.
//
// Content size: `dimensions` where given (a zero width or height is taken from the text), else the text
// block. The text is aligned inside the content box. Glyphs are rendered white into one texture and tinted
// when drawn, so colour and opacity changes cost nothing; the texture is rendered again only when the text,
// font, size, width or alignment changed. A font that cannot be opened gives an empty label (size
// `dimensions` or zero) and one log line.
class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    // An empty label without a font; give it one with setTTF.
    static Label* create();
    bool init() override;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                     const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setTTF(const std::string& fontFile, float fontSize);
    const std::string& getFontFile() const { return m_fontFile; }
    void setFontSize(float fontSize);
    float getFontSize() const { return m_fontSize; }
    // Colour of the glyphs, multiplied with the node's colour and opacity. White by default.
    void setTextColor(const Color4B& color) { m_textColor = color; }
    const Color4B& getTextColor() const { return m_textColor; }
    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    // Line width in points for wrapping; 0 = no wrapping. Also the content width when positive.
    void setWidth(float width);
    float getWidth() const { return m_dimensions.width; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    // An outline of `width` points around every glyph in `color`, drawn under the text so that a light
    // text reads on a light picture; 0 (the default) draws none. The outline's colour is its own: the
    // node's colour tints only the text, its opacity both. The content size does not change.
    void setOutline(float width, const Color4B& color);
    float getOutlineWidth() const { return m_outlineWidth; }
    const Color4B& getOutlineColor() const { return m_outlineColor; }
    void setLineBreakWithoutSpace(bool allowed);
    bool isLineBreakWithoutSpace() const { return m_breakWithoutSpace; }

    // The lines after breaking and wrapping, and the size of the text block in points.
    const std::vector<std::string>& getLines() const { return m_lines; }
    const Size& getTextSize() const { return m_textSize; }
    // Whether the font opened.
    bool hasFont() const { return m_hasFont; }
    // How many times the glyph texture was rendered.
    int getRenderCount() const { return m_renderCount; }
    // Renders the glyph texture now if it is out of date (drawing does this by itself).
    void updateTexture();
    const Texture* getTexture() const;
    const Texture* getOutlineTexture() const { return m_outlineTexture.get(); }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity) override;
    std::string getDescription() const override { return "Label"; }

    // A label's content size follows its text and dimensions.
    void setContentSize(const Size& size) override;

    // The font's pixel size for a label of `fontSize` points at the content scale `csf` (what a cache of
    // fonts is asked for, so a screen can open its sizes ahead).
    static int pixelSizeFor(float fontSize, float csf);

protected:
    Label();
    ~Label() override;

private:
    void relayout();
    int pixelSize() const;

    std::string m_text;
    std::string m_fontFile;
    float m_fontSize = 12;
    Size m_dimensions;
    TextHAlignment m_hAlign = TextHAlignment::Left;
    TextVAlignment m_vAlign = TextVAlignment::Top;
    Color4B m_textColor{255, 255, 255, 255};
    bool m_breakWithoutSpace = false;
    float m_outlineWidth = 0;
    Color4B m_outlineColor{0, 0, 0, 255};

    std::vector<std::string> m_lines;
    // Per line, its width in pixels; and the line pitch in pixels.
    std::vector<int> m_lineWidthsPx;
    int m_lineSkipPx = 0;
    Size m_textSize;
    Size m_textPx;
    bool m_hasFont = false;
    bool m_textureDirty = true;
    int m_renderCount = 0;
    RefPtr<Texture> m_texture;
    RefPtr<Texture> m_outlineTexture;  // the outline's glyphs, white, m_outlinePx larger on every side
    int m_outlinePx = 0;
};

}  // namespace eng
