#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace eng {

// The PNG files the asset tools write (8-bit RGB or RGBA, not interlaced), read without SDL_image: the
// chunks walked and checked, the image data inflated in one call into the surface's own buffer, and
// the rows unfiltered there in place. Far fewer instructions than libpng and zlib spend
// on the same files, which were most of the splash's start. Every other kind of PNG (a palette, grey,
// 16 bits, interlaced, a transparent colour key) is left to SDL_image once its chunks are found whole.
class PngDecoder {
public:
    // The surface, RGBA32 for RGBA and RGB24 for RGB, as SDL_image makes them for these files; or null
    // with `error` set when the file is damaged, whatever its kind (cut short, a CRC, a size its data
    // cannot hold, more pixels than kMaxPixels). `handled` is false, with nothing decoded and `error`
    // untouched, for bytes that are not a PNG and for a sound PNG of a kind left to SDL_image.
    static SDL_Surface* decode(const uint8_t* data, size_t size, std::string& error, bool& handled);
    // Whether decode takes a file, from its first bytes (the signature and the header chunk): 8-bit
    // RGB or RGBA, not interlaced. `channels` is 3 or 4 then.
    static bool takes(const uint8_t* head, size_t size, int& channels);
    // The bytes decode allocates for a picture: its surface's pixels, in which the inflated rows (each
    // with its filter byte) are unfiltered, so a little more than the pixels. The surface keeps them.
    static uint64_t bufferBytes(uint32_t width, uint32_t height, int channels);

    // Larger pictures are refused before anything is allocated: the side Texture::readPixelSize
    // accepts, and 64 Mi pixels (256 MiB as RGBA, a hundred times the largest of the game's).
    static constexpr uint32_t kMaxSide = uint32_t(1) << 16;
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 26;
};

}  // namespace eng
