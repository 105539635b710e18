#pragma once
#include <map>
#include <string>
#include <utility>

#include "engine/base/Geometry.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace eng {

// TrueType fonts by (asset path, pixel size), opened once and kept for the run, with the text
// measurement and rendering that labels need. Lines are separated by "\n".
class FontCache {
public:
    enum class Align { Left, Center, Right };

    static FontCache* getInstance();
    // Closes every font.
    static void destroyInstance();

    // Null and one log line per font file when it is missing or not a font, or the size is not positive.
    TTF_Font* getFont(const std::string& path, int pixelSize);
    // Opens the font and has it rasterise the glyphs of `utf8` once: a font's first text costs about a
    // millisecond and a half of set-up and glyphs, its later texts of those glyphs a tenth of it. What a
    // screen or dialog would otherwise pay on the frame that builds it.
    void warm(const std::string& path, int pixelSize, const std::string& utf8);
    size_t openFontCount() const;

    // Width of the widest line and height of all lines (line skip each), in pixels; {0,0} for "".
    static Size measureText(TTF_Font* font, const std::string& utf8);
    // Distance between the baselines of two lines, in pixels.
    static int lineHeight(TTF_Font* font);
    // The text as an RGBA32 surface of measureText's size (at least 1×1), each line aligned within
    // the widest one; the caller frees it. Null when the font is null.
    static SDL_Surface* renderText(TTF_Font* font, const std::string& utf8, Color4B color,
                                   Align align = Align::Center);

    ~FontCache();

private:
    FontCache() = default;
    static FontCache* s_instance;
    // Failed opens are kept as null so a missing font is tried and logged once.
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
};

}  // namespace eng
