#pragma once
// Reading the built asset directory: files, decoded pictures and sprite sheet descriptions.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

struct Variant {
    std::string_view dir;
    int scale;  // content scale factor: pixels per design point
};

inline constexpr Variant kVariants[] = {{"w800", 1}, {"w1600", 2}};

std::filesystem::path assetRoot();
std::optional<std::string> readFile(const std::filesystem::path& path);

// A decoded picture in RGBA order, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    std::uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
    const std::uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Decodes with SDL2_image, as the engine does; nullopt when the file is missing or unreadable.
std::optional<Image> loadImage(const std::filesystem::path& path);

// A frame as its sheet stores it: the (possibly trimmed) rectangle in the texture, the untrimmed picture's
// size, and the offset of the rectangle's centre from the picture's centre (pixels, y up).
struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool rotated = false;
    int sourceW = 0, sourceH = 0;
    double offsetX = 0, offsetY = 0;
};

struct Sheet {
    std::map<std::string, FrameRect> frames;
    int format = 0;
    std::string textureFileName;
    int width = 0, height = 0;
};

// Parses a sprite sheet description; nullopt when the file is missing or malformed.
std::optional<Sheet> loadSheet(const std::filesystem::path& path);

// Where the first MPEG-1 layer III, 44.1 kHz frame starts (after an ID3v2 tag, if any); nullopt
// when the data does not start with one.
std::optional<size_t> mp3AudioStart(const std::string& data);

// The key/value pairs of a flat plist dict (particle files), values as their text.
std::optional<std::map<std::string, std::string>> loadFlatPlist(const std::filesystem::path& path);

}  // namespace assets
