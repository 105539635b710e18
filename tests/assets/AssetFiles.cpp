/*
 * Turns built asset files into plain values that own their data, so a caller keeps nothing of SDL
 * or pugixml. Each loader works from a path alone, shares no state with the others and reports
 * failure as nullopt. Pictures pass through one fixed pixel format, and the plist loaders rely on
 * each key element being followed by its value as the next sibling. The MP3 check takes bytes
 * already in memory, such as those from readFile.
 */
#include "tests/assets/AssetFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

namespace assets {

std::filesystem::path assetRoot() {
    return PICTURO_ASSETS_DIR;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<Image> loadImage(const std::filesystem::path& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return std::nullopt;
    // RGBA32 is R, G, B, A in memory on either byte order, which Image::alpha relies on when it
    // reads byte 3 of a pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) return std::nullopt;
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < img.height; ++y) {
        // A surface row can be padded, so pitch may exceed width * 4. Copying row by row drops the
        // padding and leaves the buffer tightly packed.
        const auto* row =
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + img.width * 4,
                  img.rgba.begin() + static_cast<std::ptrdiff_t>(y) * img.width * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

namespace {

// Text without both numbers, such as the empty text of an absent key, fails here.
bool parsePair(const char* text, int& a, int& b) {
    return std::sscanf(text, "{%d,%d}", &a, &b) == 2;
}

// An absent key gives a null node, whose name and text are empty, so callers can chain on the
// result and let their own parse fail.
pugi::xml_node valueOf(pugi::xml_node dict, std::string_view key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (key == k.text().get()) return k.next_sibling();
    }
    return {};
}

}  // namespace

std::optional<Sheet> loadSheet(const std::filesystem::path& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return std::nullopt;
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = valueOf(root, "frames");
    pugi::xml_node meta = valueOf(root, "metadata");
    if (std::string_view(frames.name()) != "dict" || std::string_view(meta.name()) != "dict")
        return std::nullopt;
    Sheet sheet;
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling();
        FrameRect r;
        // "{{2,3},{40,50}}" gives x 2, y 3, w 40, h 50.
        if (std::sscanf(valueOf(d, "frame").text().get(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) != 4) {
            return std::nullopt;
        }
        if (!parsePair(valueOf(d, "sourceSize").text().get(), r.sourceW, r.sourceH)) return std::nullopt;
        if (std::sscanf(valueOf(d, "offset").text().get(), "{%lf,%lf}", &r.offsetX, &r.offsetY) != 2) {
            return std::nullopt;
        }
        // A plist boolean is the element's name, <true/> or <false/>, not its text. A missing key
        // counts as not rotated.
        r.rotated = std::string_view(valueOf(d, "rotated").name()) == "true";
        sheet.frames[k.text().get()] = r;
    }
    sheet.format = valueOf(meta, "format").text().as_int();
    sheet.textureFileName = valueOf(meta, "textureFileName").text().get();
    if (!parsePair(valueOf(meta, "size").text().get(), sheet.width, sheet.height)) return std::nullopt;
    return sheet;
}

std::optional<size_t> mp3AudioStart(const std::string& d) {
    size_t start = 0;
    if (d.compare(0, 3, "ID3") == 0 && d.size() > 10) {
        const auto sz = [&](int i) {
            return static_cast<size_t>(static_cast<unsigned char>(d[6 + i]) & 0x7f);
        };
        // An ID3v2 length holds 7 bits per byte and leaves out the 10-byte header: bytes 0, 0, 2,
        // 1 give 2 * 128 + 1 = 257, so audio starts at 267.
        start = 10 + ((sz(0) << 21) | (sz(1) << 14) | (sz(2) << 7) | sz(3));
    }
    // A tag length that points past the end of the data is caught here too, before the header
    // bytes are read.
    if (start + 4 > d.size()) return std::nullopt;
    // Bytes are compared unsigned, since a plain char may be negative and would not equal 0xff.
    // The 0xfe mask below ignores the checksum bit, so 0xfa and 0xfb both pass.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(d[start + i]); };
    // Frame sync, MPEG-1 layer III, 44.1 kHz.
    if (b(0) != 0xff || (b(1) & 0xfe) != 0xfa || ((b(2) >> 2) & 3) != 0) return std::nullopt;
    return start;
}

std::optional<std::map<std::string, std::string>> loadFlatPlist(const std::filesystem::path& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return std::nullopt;
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return std::nullopt;
    std::map<std::string, std::string> values;
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        // Values stay text and a repeated key keeps its last value. An element without text, such
        // as <true/>, is stored as "".
        values[k.text().get()] = k.next_sibling().text().get();
    }
    return values;
}

}  // namespace assets
