#include "engine/resource/PngDecoder.h"

#include <SDL.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace eng {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kHeaderEnd = 8 + 8 + 13 + 4;  // the signature and the whole IHDR chunk
// No deflate stream yields more than 1,032 bytes for each byte of it (a 258-byte match in two bits):
// a header that promises more rows than its data can hold is refused before the rows are allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

std::string chunkName(const uint8_t* type) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(type[i]);
        name += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return name;
}

bool isLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Four bytes added lane by lane, without a carry from one into the next.
uint32_t addBytes(uint32_t x, uint32_t y) {
    return ((x & 0x7F7F7F7Fu) + (y & 0x7F7F7F7Fu)) ^ ((x ^ y) & 0x80808080u);
}

// Four bytes' floor averages, lane by lane.
uint32_t averageBytes(uint32_t x, uint32_t y) {
    return (x & y) + (((x ^ y) & 0xFEFEFEFEu) >> 1);
}

uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Paeth's prediction of an RGBA pixel, its four channels side by side in 32-bit lanes of GCC's and
// clang's vector types (SSE2 or NEON where there is one, plain registers where not). The scalar form
// takes some thirty instructions a byte for the three distances and the choice; this, half or less.
// A pixel's bytes are spread to the lanes and gathered back by shuffles, as the byte order of every
// target the game builds for (x86, ARM, wasm) puts a lane's low byte first.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
using Lanes = int32_t __attribute__((vector_size(16)));
using Halves = int16_t __attribute__((vector_size(16)));
using Bytes16 = uint8_t __attribute__((vector_size(16)));

Lanes widen(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    const Lanes w = {static_cast<int32_t>(word), 0, 0, 0};
    const Bytes16 b = reinterpret_cast<Bytes16>(w), zero = {};
    // Bytes to 16-bit halves, halves to 32-bit lanes: the two interleaves every vector unit has.
    const Halves h = reinterpret_cast<Halves>(
        __builtin_shufflevector(b, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    const Halves zeroHalves = {};
    return reinterpret_cast<Lanes>(__builtin_shufflevector(h, zeroHalves, 0, 8, 1, 9, 2, 10, 3, 11));
}

// The lanes' low bytes (each lane holds 0 to 255) back to four bytes: lanes folded onto their
// neighbours with shifts, which every vector unit does in one step, not byte shuffles, which few do.
void narrow(uint8_t* p, Lanes v) {
    const Lanes pairs = v | (__builtin_shufflevector(v, v, 1, 0, 3, 2) << 8);
    const Lanes all = pairs | (__builtin_shufflevector(pairs, pairs, 2, 3, 0, 1) << 16);
    const uint32_t word = static_cast<uint32_t>(all[0]);
    std::memcpy(p, &word, 4);
}

Lanes absLanes(Lanes x) {
    const Lanes sign = x >> 31;
    return (x ^ sign) - sign;
}

Lanes choose(Lanes mask, Lanes yes, Lanes no) {
    return (yes & mask) | (no & ~mask);
}

// Sub on RGBA, four pixels at a time: each pixel is the sum of the bytes to its left in its channel,
// a running sum made in two steps of shifted adds within the block, plus the block before's last pixel.
void subRgba(const uint8_t* in, uint8_t* out, size_t bytes) {
    using Words = uint32_t __attribute__((vector_size(16)));
    const Words zero = {};
    Words carry = {};
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        Words w;
        std::memcpy(&w, in + i, 16);
        w = reinterpret_cast<Words>(reinterpret_cast<Bytes16>(w) +
                                    reinterpret_cast<Bytes16>(__builtin_shufflevector(w, zero, 4, 0, 1, 2)));
        w = reinterpret_cast<Words>(reinterpret_cast<Bytes16>(w) +
                                    reinterpret_cast<Bytes16>(__builtin_shufflevector(w, zero, 4, 4, 0, 1)));
        w = reinterpret_cast<Words>(reinterpret_cast<Bytes16>(w) + reinterpret_cast<Bytes16>(carry));
        std::memcpy(out + i, &w, 16);
        carry = __builtin_shufflevector(w, w, 3, 3, 3, 3);
    }
    for (uint32_t a = carry[0]; i < bytes; i += 4) store32(out + i, a = addBytes(load32(in + i), a));
}

void paethRgba(const uint8_t* in, const uint8_t* __restrict up, uint8_t* out, size_t bytes) {
    Lanes a = {}, c = {};
    for (size_t i = 0; i < bytes; i += 4) {
        const Lanes b = widen(up + i);
        const Lanes toLeft = absLanes(b - c), toAbove = absLanes(a - c),
                    toAboveLeft = absLanes(a + b - c - c);
        const Lanes above = toAbove < toLeft;  // ties go to left, then to above
        const Lanes nearest = choose(above, toAbove, toLeft);
        a = (widen(in + i) + choose(toAboveLeft < nearest, c, choose(above, b, a))) & 0xFF;
        c = b;
        narrow(out + i, a);
    }
}

// One row unfiltered from `in` (its filter byte already read) into `out`, with `up` the row above as
// unfiltered (zeros for the first). `out` may lie over `in`, never after it: each filter reads a pixel
// before it writes it, and writes only where it has read. N bytes a pixel; the pixel to the left is
// carried in registers, so each filter is one pass over the row. Sub and average, which chain each
// pixel on the one before, take an RGBA pixel as one 32-bit word.
template <int N>
void unfilterRow(uint8_t filter, const uint8_t* in, const uint8_t* __restrict up, uint8_t* out,
                 size_t bytes) {
    switch (filter) {
        case 0:
            std::memmove(out, in, bytes);
            return;
        case 1:  // sub: plus the pixel to the left
            if constexpr (N == 4) {
                subRgba(in, out, bytes);
            } else {
                uint8_t a[N] = {};
                for (size_t i = 0; i < bytes; i += N) {
                    for (int k = 0; k < N; ++k) out[i + k] = a[k] = static_cast<uint8_t>(in[i + k] + a[k]);
                }
            }
            return;
        case 2:  // up: plus the pixel above
            for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(in[i] + up[i]);
            return;
        case 3:  // average of the left and the above
            if constexpr (N == 4) {
                uint32_t a = 0;
                for (size_t i = 0; i < bytes; i += 4) {
                    store32(out + i, a = addBytes(load32(in + i), averageBytes(a, load32(up + i))));
                }
            } else {
                uint8_t a[N] = {};
                for (size_t i = 0; i < bytes; i += N) {
                    for (int k = 0; k < N; ++k) {
                        out[i + k] = a[k] = static_cast<uint8_t>(in[i + k] + ((a[k] + up[i + k]) >> 1));
                    }
                }
            }
            return;
        default:  // 4, Paeth: whichever of left, above and above-left is nearest to left + above - above-left
            if constexpr (N == 4) {
                paethRgba(in, up, out, bytes);
            } else {
                int a[N] = {}, c[N] = {};
                for (size_t i = 0; i < bytes; i += N) {
                    for (int k = 0; k < N; ++k) {
                        const int b = up[i + k];
                        // The distances from left + above - above-left to left, to above, and to
                        // above-left; ties go to left, then to above.
                        const int toLeft = std::abs(b - c[k]);
                        const int toAbove = std::abs(a[k] - c[k]);
                        const int toAboveLeft = std::abs(a[k] + b - 2 * c[k]);
                        int predicted = a[k], nearest = toLeft;
                        if (toAbove < nearest) predicted = b, nearest = toAbove;
                        if (toAboveLeft < nearest) predicted = c[k];
                        a[k] = static_cast<uint8_t>(in[i + k] + predicted);
                        c[k] = b;
                        out[i + k] = static_cast<uint8_t>(a[k]);
                    }
                }
            }
            return;
    }
}

// Where the rows go in one buffer: the surface's rows at its pitch from the start, the inflated rows
// (a filter byte and the row's bytes each) from `inflatedAt`, placed so that unfiltering them in order
// writes each row only over bytes already read. Row y's pixels start at y * pitch, its filtered bytes
// at inflatedAt + y * (rowBytes + 1) + 1, which must never be before them.
struct Layout {
    size_t rowBytes, pitch, inflatedAt, total;
    Layout(uint32_t width, uint32_t height, int channels) {
        rowBytes = size_t(width) * size_t(channels);
        pitch = (rowBytes + 3) & ~size_t(3);  // SDL's own, four-byte aligned (RGBA's is its row)
        const size_t gap = pitch > rowBytes + 1 ? pitch - rowBytes - 1 : 0;  // what a row's lead grows by
        inflatedAt = size_t(height - 1) * gap;
        total = std::max(size_t(height) * pitch, inflatedAt + size_t(height) * (rowBytes + 1));
    }
};

// Every inflated row unfiltered into the surface's rows, in the same buffer (see Layout).
template <int N>
bool unfilter(uint8_t* buffer, const Layout& at, uint32_t height, std::string& error) {
    const std::unique_ptr<uint8_t[]> zeros(new uint8_t[at.rowBytes]());
    const uint8_t* up = zeros.get();
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = buffer + at.inflatedAt + y * (at.rowBytes + 1);
        if (row[0] > 4) {
            error = "damaged PNG picture: unknown filter type " + std::to_string(row[0]) + " on row " +
                    std::to_string(y);
            return false;
        }
        uint8_t* out = buffer + y * at.pitch;
        unfilterRow<N>(row[0], row + 1, up, out, at.rowBytes);
        up = out;
    }
    return true;
}

// A surface over pixels from SDL_SIMDAlloc that owns them as SDL's own surfaces own theirs: with the
// flags SDL_CreateRGBSurfaceWithFormat sets, SDL_FreeSurface releases them with SDL_SIMDFree (and its
// RLE encoder releases and remakes them the same way). SDL has no call that adopts a buffer; without
// this the picture would be inflated into a buffer beside a surface as large, then copied.
SDL_Surface* adoptPixels(void* pixels, uint32_t width, uint32_t height, size_t pitch, int channels) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, static_cast<int>(width), static_cast<int>(height), channels * 8, static_cast<int>(pitch),
        channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (!s) {
        SDL_SIMDFree(pixels);
        return nullptr;
    }
    s->flags = (s->flags & ~Uint32(SDL_PREALLOC)) | SDL_SIMD_ALIGNED;
    return s;
}

// Why the image data did not inflate to exactly its rows, in words.
std::string inflateError(libdeflate_result result, libdeflate_decompressor* d, const uint8_t* z, size_t zSize,
                         uint8_t* out, size_t outSize, uint32_t width, uint32_t height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    switch (result) {
        case LIBDEFLATE_SHORT_OUTPUT:
            return "damaged PNG picture: its image data ends before the last row of " + size;
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            return "damaged PNG picture: more image data than " + size + " holds";
        default:
            break;
    }
    // Bad data: the zlib header, the deflate stream, or its Adler-32. The stream alone tells them apart.
    const bool header = zSize >= 2 && (z[0] & 0x0F) == 8 && (z[0] >> 4) <= 7 &&
                        (z[0] << 8 | z[1]) % 31 == 0 && !(z[1] & 0x20);
    if (!header) return "damaged PNG picture: its image data has no valid zlib header";
    if (libdeflate_deflate_decompress(d, z + 2, zSize - 2, out, outSize, nullptr) == LIBDEFLATE_SUCCESS) {
        return "damaged PNG picture: its image data fails its checksum (Adler-32)";
    }
    return "damaged PNG picture: its image data is not a valid deflate stream";
}

}  // namespace

bool PngDecoder::takes(const uint8_t* d, size_t n, int& channels) {
    if (n < 29 || std::memcmp(d, kSignature, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    const uint8_t depth = d[24], colour = d[25], interlace = d[28];
    if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) return false;
    channels = colour == 6 ? 4 : 3;
    return true;
}

SDL_Surface* PngDecoder::decode(const uint8_t* data, size_t size, std::string& error, bool& handled) {
    handled = false;
    if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return nullptr;
    // Every PNG is checked whole here, whatever decodes it: SDL_image's reader ignores a short read and
    // goes on with stale bytes, so a file cut short can keep it busy for ever. Only a sound file of a
    // kind this decoder does not take goes on to SDL_image.
    handled = true;
    if (size < kHeaderEnd || std::memcmp(data + 12, "IHDR", 4) != 0) {
        error = size < kHeaderEnd ? "damaged PNG picture: cut short in its header chunk"
                                  : "damaged PNG picture: it does not begin with its header chunk";
        return nullptr;
    }
    if (be32(data + 8) != 13) {
        error = "damaged PNG picture: its header chunk is not 13 bytes long";
        return nullptr;
    }
    if (libdeflate_crc32(0, data + 12, 17) != be32(data + 29)) {
        error = "damaged PNG picture: chunk \"IHDR\" fails its CRC";
        return nullptr;
    }
    const uint32_t width = be32(data + 16), height = be32(data + 20);
    const uint8_t depth = data[24], colour = data[25];
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
        error =
            "damaged PNG picture: impossible size " + std::to_string(width) + " x " + std::to_string(height);
        return nullptr;
    }
    if (data[26] != 0 || data[27] != 0) {
        error = "damaged PNG picture: unknown compression or filter method";
        return nullptr;
    }
    if (width > kMaxSide || height > kMaxSide || uint64_t(width) * height > kMaxPixels) {
        error = "PNG picture too large: " + std::to_string(width) + " x " + std::to_string(height);
        return nullptr;
    }

    // The chunks after the header, each checked against its CRC, up to IEND. The image data is one run
    // of IDAT chunks; a file with a single one (most) is inflated where it lies.
    size_t idatBytes = 0, idatChunks = 0;
    size_t runStart = 0, runEnd = 0;  // where the run of IDAT chunks begins, and the byte after it
    bool ended = false, transparentColour = false;
    size_t pos = kHeaderEnd;
    while (!ended) {
        if (size - pos < 12) {
            error = "damaged PNG picture: cut short (no IEND chunk)";
            return nullptr;
        }
        const uint32_t length = be32(data + pos);
        const uint8_t* type = data + pos + 4;
        if (length > 0x7FFFFFFFu || length > size - pos - 12) {
            error = "damaged PNG picture: cut short in chunk \"" + chunkName(type) + "\"";
            return nullptr;
        }
        if (!isLetter(type[0]) || !isLetter(type[1]) || !isLetter(type[2]) || !isLetter(type[3])) {
            error = "damaged PNG picture: a chunk with no name at byte " + std::to_string(pos);
            return nullptr;
        }
        if (libdeflate_crc32(0, type, length + 4) != be32(type + 4 + length)) {
            error = "damaged PNG picture: chunk \"" + chunkName(type) + "\" fails its CRC";
            return nullptr;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (idatChunks > 0 && runEnd != pos) {
                error = "damaged PNG picture: its IDAT chunks are not one run";
                return nullptr;
            }
            if (idatChunks++ == 0) runStart = pos;
            idatBytes += length;
            runEnd = pos + 12 + size_t(length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            transparentColour = true;
        } else if (std::memcmp(type, "IHDR", 4) == 0 ||
                   (!(type[0] & 0x20) && std::memcmp(type, "PLTE", 4) != 0)) {
            // A second header, or a critical chunk this format does not have.
            error = "damaged PNG picture: unexpected chunk \"" + chunkName(type) + "\"";
            return nullptr;
        }
        pos += 12 + size_t(length);
    }
    if (idatChunks == 0) {
        error = "damaged PNG picture: no image data";
        return nullptr;
    }
    // At least its pixels' bits (interlacing and the filter bytes only add to them), which no deflate
    // stream yields from less than a 1,032nd of their size.
    static constexpr uint8_t kSamples[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    const uint64_t pixelBits = uint64_t(width) * height * (colour < 7 ? kSamples[colour] : 1) * depth;
    if ((pixelBits + 7) / 8 > uint64_t(idatBytes) * kMaxInflateRatio) {
        error = "damaged PNG picture: " + std::to_string(idatBytes) + " bytes of image data cannot hold " +
                std::to_string(width) + " x " + std::to_string(height);
        return nullptr;
    }
    int channels = 0;
    if (!takes(data, size, channels) || transparentColour) {
        // Sound, and of a kind SDL_image reads (a palette, grey, 16 bits, interlaced, a transparent colour).
        handled = false;
        return nullptr;
    }

    const Layout at(width, height, channels);
    const uint8_t* idat = data + runStart + 8;
    std::unique_ptr<uint8_t, FreeDeleter> joined;
    if (idatChunks > 1) {
        joined.reset(static_cast<uint8_t*>(std::malloc(idatBytes)));
        if (!joined) {
            error = "out of memory";
            return nullptr;
        }
        uint8_t* w = joined.get();
        for (size_t p = runStart; p < runEnd; p += 12 + size_t(be32(data + p))) {
            std::memcpy(w, data + p + 8, be32(data + p));
            w += be32(data + p);
        }
        idat = joined.get();
    }

    std::unique_ptr<libdeflate_decompressor, FreeDeleter> inflater(libdeflate_alloc_decompressor());
    auto* buffer = static_cast<uint8_t*>(SDL_SIMDAlloc(at.total));
    if (!buffer || !inflater) {
        SDL_SIMDFree(buffer);
        error = "out of memory";
        return nullptr;
    }
    uint8_t* inflated = buffer + at.inflatedAt;
    const size_t inflatedBytes = size_t(height) * (at.rowBytes + 1);
    const libdeflate_result result =
        libdeflate_zlib_decompress(inflater.get(), idat, idatBytes, inflated, inflatedBytes, nullptr);
    if (result != LIBDEFLATE_SUCCESS) {
        error = inflateError(result, inflater.get(), idat, idatBytes, inflated, inflatedBytes, width, height);
        SDL_SIMDFree(buffer);
        return nullptr;
    }
    inflater.reset();
    joined.reset();
    if (!(channels == 4 ? unfilter<4>(buffer, at, height, error) : unfilter<3>(buffer, at, height, error))) {
        SDL_SIMDFree(buffer);
        return nullptr;
    }
    SDL_Surface* s = adoptPixels(buffer, width, height, at.pitch, channels);
    if (!s) error = SDL_GetError();
    return s;
}

uint64_t PngDecoder::bufferBytes(uint32_t width, uint32_t height, int channels) {
    return Layout(width, height, channels).total;
}

}  // namespace eng
