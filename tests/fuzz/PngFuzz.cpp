// The engine's PNG decoder. Each input is read three ways: as a file; as the same file with every
// chunk's CRC made right (so the fuzzer gets past the CRCs into the image data); and as the filtered rows
// of a picture made here (a width and a colour type from the first bytes, compressed with libdeflate), so
// the row filters see any bytes. Beyond not crashing: a failure says why, a decoded surface has the
// header's size and format, and whenever SDL_image also decodes the file, both give the same pixels.
// Texture::decode, which hands the other kinds to SDL_image, reads the file as the texture cache does.
#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/resource/PngDecoder.h"
#include "engine/resource/Texture.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void putBe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

std::string chunk(const char* type, const std::string& body) {
    std::string c(4, '\0');
    putBe32(c, 0, static_cast<uint32_t>(body.size()));
    c += type + body + std::string(4, '\0');
    putBe32(c, c.size() - 4, libdeflate_crc32(0, c.data() + 4, body.size() + 4));
    return c;
}

// Every chunk the file holds whole, its CRC recomputed.
std::string withRightCrcs(const uint8_t* data, size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    for (size_t pos = 8; size >= 12 && pos <= size - 12;) {
        const uint32_t length = be32(data + pos);
        if (length > size - pos - 12) break;
        putBe32(s, pos + 8 + length, libdeflate_crc32(0, s.data() + pos + 4, size_t(length) + 4));
        pos += 12 + size_t(length);
    }
    return s;
}

// A picture whose rows are the input after two bytes: 1 to 64 pixels wide, RGB or RGBA, as many whole
// rows as there are, and a header that sometimes claims a row more or less.
std::string pictureFromRows(const uint8_t* data, size_t size) {
    if (size < 3) return {};
    const uint32_t width = 1 + data[0] % 64;
    const int channels = data[1] & 1 ? 4 : 3;
    const size_t stride = 1 + size_t(width) * channels;
    const uint32_t rows = static_cast<uint32_t>((size - 2) / stride);
    if (rows == 0) return {};
    const int claim = data[1] >> 1;
    const uint32_t height = claim % 5 == 0 ? rows + 1 : claim % 7 == 0 && rows > 1 ? rows - 1 : rows;
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    std::string z(libdeflate_zlib_compress_bound(c, rows * stride), '\0');
    z.resize(libdeflate_zlib_compress(c, data + 2, rows * stride, z.data(), z.size()));
    libdeflate_free_compressor(c);
    std::string ihdr(13, '\0');
    putBe32(ihdr, 0, width);
    putBe32(ihdr, 4, height);
    ihdr[8] = 8;
    ihdr[9] = channels == 4 ? 6 : 2;
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) + chunk("IEND", "");
}

void check(const std::string& file) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    std::string error;
    bool handled = false;
    SDL_Surface* ours = eng::PngDecoder::decode(bytes, file.size(), error, handled);
    if (handled && !ours && error.empty()) std::abort();  // a failure without its reason
    if (!handled && (ours || !error.empty())) std::abort();
    if (ours) {
        int channels = 0;
        if (!eng::PngDecoder::takes(bytes, file.size(), channels) || ours->w != int(be32(bytes + 16)) ||
            ours->h != int(be32(bytes + 20)) ||
            ours->format->format != (channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24)) {
            std::abort();
        }
        SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
        SDL_Surface* theirs = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
        if (theirs) {
            if (theirs->format->format != ours->format->format || theirs->w != ours->w ||
                theirs->h != ours->h)
                std::abort();
            const size_t rowBytes = size_t(ours->w) * channels;
            for (int y = 0; y < ours->h; ++y) {
                if (std::memcmp(static_cast<uint8_t*>(ours->pixels) + size_t(y) * ours->pitch,
                                static_cast<uint8_t*>(theirs->pixels) + size_t(y) * theirs->pitch,
                                rowBytes) != 0) {
                    std::abort();
                }
            }
            SDL_FreeSurface(theirs);
        }
        SDL_FreeSurface(ours);
    }
    error.clear();
    SDL_Surface* any = eng::Texture::decode(bytes, file.size(), error);
    if (!any && error.empty()) std::abort();
    SDL_FreeSurface(any);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    static const int loaders = IMG_Init(IMG_INIT_PNG);
    (void)loaders;
    check(std::string(reinterpret_cast<const char*>(data), size));
    check(withRightCrcs(data, size));
    check(pictureFromRows(data, size));
    return 0;
}
