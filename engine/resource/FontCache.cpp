#include "engine/resource/FontCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"

namespace eng {

namespace {
constexpr const char* kTag = "FontCache";

// Gives at least one line, even for "". A closing newline counts: "a\n" gives "a" and "", so the
// text is measured two lines high.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (;;) {
        const size_t nl = text.find('\n', pos);
        lines.push_back(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return lines;
}

// SDL_ttf is started by the first font that is found, so a run without fonts never needs it.
bool ensureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        logOnce(LogLevel::Error, kTag, "ttf-init", "SDL_ttf cannot start: %s", TTF_GetError());
        return false;
    }
    return true;
}
}  // namespace

FontCache* FontCache::s_instance = nullptr;

FontCache* FontCache::getInstance() {
    if (!s_instance) s_instance = new FontCache();
    return s_instance;
}

void FontCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

FontCache::~FontCache() {
    for (auto& [key, font] : m_fonts) {
        if (font) TTF_CloseFont(font);
    }
}

void FontCache::warm(const std::string& path, int pixelSize, const std::string& utf8) {
    TTF_Font* font = getFont(path, pixelSize);
    if (!font || utf8.empty()) return;
    // Blended, as labels are drawn: the glyphs are cached for that way of drawing them.
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255}))
        SDL_FreeSurface(s);
}

// The map also holds null entries for failed opens, and those are not counted.
size_t FontCache::openFontCount() const {
    return static_cast<size_t>(
        std::count_if(m_fonts.begin(), m_fonts.end(), [](auto& e) { return e.second; }));
}

TTF_Font* FontCache::getFont(const std::string& path, int pixelSize) {
    const auto key = std::make_pair(path, pixelSize);
    // A stored null is a hit too, so a failed font is not looked for again at this size.
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    if (pixelSize <= 0) {
        logOnce(LogLevel::Warn, kTag, "font-size:" + path, "font \"%s\": size %d is not positive",
                path.c_str(), pixelSize);
        return nullptr;
    }
    TTF_Font* font = nullptr;
    FileUtils* fu = FileUtils::getInstance();
    if (!fu->isFileExist(path)) {
        logOnce(LogLevel::Warn, kTag, "font:" + path, "font not found: \"%s\"", path.c_str());
    } else if (ensureTtf()) {
        // The font reads its file lazily: the stream stays open with it and closes with it.
        if (SDL_RWops* rw = fu->openFile(path)) font = TTF_OpenFontRW(rw, 1, pixelSize);
        // The argument 1 gave the stream to SDL_ttf, which closes it on failure as well, so
        // nothing is left to release here.
        if (!font) {
            logOnce(LogLevel::Warn, kTag, "font:" + path, "cannot open font \"%s\": %s", path.c_str(),
                    TTF_GetError());
        } else {
            // Light hinting keeps the glyphs' advances as the font designs them: a text is laid out the
            // same at both definitions, so words placed by spaces line up with the art under them at
            // 1x as at 2x (full hinting rounds every advance, and a row of spaced words drifts by points).
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        }
    }
    // Sizes that are not positive returned earlier and are not stored.
    m_fonts[key] = font;
    return font;
}

int FontCache::lineHeight(TTF_Font* font) {
    return font ? TTF_FontLineSkip(font) : 0;
}

Size FontCache::measureText(TTF_Font* font, const std::string& utf8) {
    if (!font || utf8.empty()) return Size::ZERO;
    const auto lines = splitLines(utf8);
    int widest = 0;
    for (const auto& line : lines) {
        int w = 0, h = 0;
        // An empty line adds no width but still counts in the height. With line widths 20 and 41
        // and a skip of 30, the result is {41, 60}.
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    }
    const int skip = TTF_FontLineSkip(font);
    return Size(static_cast<float>(widest), static_cast<float>(skip * static_cast<int>(lines.size())));
}

SDL_Surface* FontCache::renderText(TTF_Font* font, const std::string& utf8, Color4B color, Align align) {
    if (!font) return nullptr;
    const Size size = measureText(font, utf8);
    // Empty text measures {0,0}; the minimum of 1 turns it into a single transparent pixel instead
    // of a surface without pixels.
    const int w = std::max(1, static_cast<int>(size.width));
    const int h = std::max(1, static_cast<int>(size.height));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    // Shorter lines and empty ones leave parts of the surface undrawn, and these must be
    // transparent.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 0, 0, 0, 0));
    const SDL_Color c{color.r, color.g, color.b, color.a};
    const int skip = TTF_FontLineSkip(font);
    int y = 0;
    for (const auto& line : splitLines(utf8)) {
        if (!line.empty()) {
            if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, line.c_str(), c)) {
                int x = 0;
                // Whole-pixel division puts the odd pixel on the right: a 40 wide line in 101
                // starts at 30 and leaves 31.
                if (align == Align::Center) x = (w - glyphs->w) / 2;
                if (align == Align::Right) x = w - glyphs->w;
                SDL_Rect dst{x, y, glyphs->w, glyphs->h};
                // Lines never overlap, so copying keeps the glyphs' own alpha exactly.
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(glyphs, nullptr, out, &dst);
                SDL_FreeSurface(glyphs);
            }
        }
        // Steps on even when a line is empty or could not be rendered, so the lines below keep
        // their places.
        y += skip;
    }
    return out;
}

}  // namespace eng
