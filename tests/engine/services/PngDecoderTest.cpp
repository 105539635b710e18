/*
 * Builds PNG files in memory, sound and damaged, and checks the engine's decoder against
 * SDL_image. Raw rows are compressed, wrapped in chunks and joined behind the signature; the
 * result is then decoded both ways and compared row by row, or must fail with a given reason. The
 * decoder's answer has three forms: a surface, a null with handled false for a kind it leaves to
 * SDL_image, or a null with handled true and an error for a damaged file. The last test also
 * follows a damaged file through the texture cache and its log.
 */
#include "engine/resource/PngDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "ServicesTestSupport.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/Texture.h"
#include "engine/resource/TextureCache.h"

namespace eng {
namespace {

using test::LogCapture;
using test::TempDir;

// PNG files made here, byte by byte, so each case shows exactly what it holds.
std::string be32(uint32_t v) {
    // PNG stores numbers with the highest byte first: 45455 is 0xB18F and becomes 00 00 B1 8F.
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The length counts the body alone, while the CRC covers type and body but not the length. An
// empty IEND is therefore 12 bytes long with a length of 0.
std::string chunk(const std::string& type, const std::string& body) {
    const std::string typed = type + body;
    return be32(static_cast<uint32_t>(body.size())) + typed +
           be32(libdeflate_crc32(0, typed.data(), typed.size()));
}

// The defaults describe an 8 x 4 picture of 8-bit RGBA, so a test names only the fields it
// changes. Nothing is checked here, which lets tests write impossible headers.
struct Ihdr {
    uint32_t w = 8, h = 4;
    uint8_t depth = 8, colour = 6, compression = 0, filter = 0, interlace = 0;
};

// The body is 4 + 4 + 5 = 13 bytes, so the whole chunk takes 25. The CRC is computed from whatever
// the fields hold, so a bad field is the file's only fault.
std::string ihdr(const Ihdr& h) {
    return chunk("IHDR", be32(h.w) + be32(h.h) +
                             std::string{char(h.depth), char(h.colour), char(h.compression), char(h.filter),
                                         char(h.interlace)});
}

// The buffer starts at the largest size the compressor can need, so compression cannot fail for
// lack of room, and is then cut to the real length.
std::string zlib(const std::string& raw) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    std::string out(libdeflate_zlib_compress_bound(c, raw.size()), '\0');
    out.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// Rows of random bytes behind the filter types given (cycled from row 0): whatever they unfilter to,
// both decoders must agree on it, and random bytes reach every wrap-around of the filters' sums.
std::string filteredRows(size_t rowBytes, uint32_t rows, const std::vector<uint8_t>& filters,
                         unsigned seed = 1) {
    // The seed is fixed, so each run builds the same bytes and a failure can be repeated.
    std::mt19937 random(seed);
    std::string raw;
    // Each row takes rowBytes + 1 bytes, the filter type first. The filters must not be empty,
    // since the row number is taken modulo their count.
    for (uint32_t y = 0; y < rows; ++y) {
        raw += char(filters[y % filters.size()]);
        for (size_t i = 0; i < rowBytes; ++i) raw += char(random() & 0xFF);
    }
    return raw;
}

// Eight bytes, so in a file from png() that starts with a normal header, the IHDR chunk fills
// bytes 8 to 32.
const std::string kSignature = "\x89PNG\r\n\x1a\n";

// Joins the chunks exactly as given, without checking order or presence, so tests can repeat, omit
// or misplace them.
std::string png(const std::vector<std::string>& chunks) {
    std::string out = kSignature;
    for (const std::string& c : chunks) out += c;
    return out;
}

// An 8-bit picture of `channels` with the given filters, its zlib data in `parts` IDAT chunks.
std::string picture(uint32_t w, uint32_t h, int channels, const std::vector<uint8_t>& filters,
                    int parts = 1) {
    const std::string z = zlib(filteredRows(size_t(w) * channels, h, filters));
    std::vector<std::string> chunks = {ihdr({.w = w, .h = h, .colour = uint8_t(channels == 4 ? 6 : 2)})};
    // Each part ends where the next begins, so no byte is lost or doubled by the rounding: 101
    // bytes in two parts are cut into 0..50 and 50..101.
    for (int i = 0; i < parts; ++i)
        chunks.push_back(
            chunk("IDAT", z.substr(z.size() * i / parts, z.size() * (i + 1) / parts - z.size() * i / parts)));
    chunks.push_back(chunk("IEND", ""));
    return png(chunks);
}

// The stream only borrows the bytes, and IMG_LoadPNG_RW leaves it open, so it is closed here after
// decoding. The caller frees the surface.
SDL_Surface* decodeWithSdlImage(const std::string& bytes) {
    IMG_Init(IMG_INIT_PNG);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    return s;
}

SDL_Surface* decodeOurs(const std::string& bytes, std::string& error, bool& handled) {
    return PngDecoder::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error, handled);
}

// The same format, size and pixels (each row's pixel bytes; the padding after them may differ).
void expectSamePixels(SDL_Surface* ours, SDL_Surface* theirs) {
    // A failed ASSERT leaves only this helper, so the caller still reaches the lines that free
    // both surfaces.
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr) << IMG_GetError();
    // Compared as strings, because two char pointers would be compared by address, and a failure
    // then prints the format names.
    EXPECT_EQ(SDL_GetPixelFormatName(ours->format->format),
              std::string(SDL_GetPixelFormatName(theirs->format->format)));
    ASSERT_EQ(ours->w, theirs->w);
    ASSERT_EQ(ours->h, theirs->h);
    // A row of 7 RGB pixels has 21 bytes of pixels, and what follows up to the pitch is not
    // compared. Each surface is stepped by its own pitch, which may differ.
    const size_t rowBytes = size_t(ours->w) * ours->format->BytesPerPixel;
    for (int y = 0; y < ours->h; ++y) {
        const auto* a = static_cast<const uint8_t*>(ours->pixels) + size_t(y) * ours->pitch;
        const auto* b = static_cast<const uint8_t*>(theirs->pixels) + size_t(y) * theirs->pitch;
        ASSERT_EQ(std::memcmp(a, b, rowBytes), 0) << "row " << y;
    }
}

void expectDecodedAsSdlImageDoes(const std::string& bytes) {
    std::string error;
    bool handled = false;
    SDL_Surface* ours = decodeOurs(bytes, error, handled);
    // These are EXPECTs, not ASSERTs, so a failure still runs on to the frees, and SDL_FreeSurface
    // accepts null.
    EXPECT_TRUE(handled);
    EXPECT_NE(ours, nullptr) << error;
    SDL_Surface* theirs = decodeWithSdlImage(bytes);
    expectSamePixels(ours, theirs);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
}

// Every filter type on the first row (whose row above is zeros) and on later rows, RGB and RGBA, at
// widths of one pixel, odd widths (RGB rows padded to four bytes by 0 to 3) and rows longer than a vector.
TEST(PngDecoder, EveryFilterDecodesToSdlImagesPixels) {
    const struct { uint32_t w, h; } sizes[] = {{1, 1}, {1, 7}, {2, 3}, {7, 5}, {13, 6}, {67, 10}};
    for (int channels : {3, 4}) {
        for (const auto [w, h] : sizes) {
            for (uint8_t first = 0; first < 5; ++first) {
                SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(channels) +
                             " channels, filters from " + std::to_string(first));
                std::vector<uint8_t> filters;
                // Rotates the five types so that each gets its turn on the first row: starting
                // from 3 gives 3, 4, 0, 1, 2.
                for (uint8_t f = 0; f < 5; ++f) filters.push_back((first + f) % 5);
                expectDecodedAsSdlImageDoes(picture(w, h, channels, filters));
            }
        }
    }
}

// How the chunks are laid out changes nothing: the image data split in several IDAT chunks (one of them
// empty), ancillary chunks before and after it, the suggested palette an RGB file may carry.
TEST(PngDecoder, ChunkLayoutsDecodeToSdlImagesPixels) {
    // Five rows of 27 pixel bytes, each with another filter type. The first cut below, after 3
    // bytes, falls just past the two-byte zlib header, inside the deflate stream.
    const std::string z = zlib(filteredRows(9 * 3, 5, {4, 3, 2, 1, 0}));
    const std::string head = ihdr({.w = 9, .h = 5, .colour = 2});
    const std::string end = chunk("IEND", "");
    // bKGD holds three 16-bit values for RGB, hence 6 bytes, and the palette of 9 bytes has three
    // entries. The tEXt body needs its length of 17 spelled out, because a zero byte separates
    // keyword and text and would end a plain literal.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"three IDAT chunks and an empty one",
         png({head, chunk("IDAT", z.substr(0, 3)), chunk("IDAT", ""), chunk("IDAT", z.substr(3, 10)),
              chunk("IDAT", z.substr(13)), end})},
        {"ancillary chunks around the image data",
         png({head, chunk("bKGD", std::string(6, '\0')), chunk("gAMA", be32(45455)), chunk("IDAT", z),
              chunk("tEXt", std::string("Comment\0made here", 17)), end})},
        {"a suggested palette", png({head, chunk("PLTE", std::string(9, '\x7f')), chunk("IDAT", z), end})},
        {"data after IEND", png({head, chunk("IDAT", z), end}) + "trailing bytes"},
        {"RGBA split in two", picture(31, 9, 4, {1, 2, 3, 4, 0}, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectDecodedAsSdlImageDoes(c.bytes);
    }
}

// Every PNG the game ships, through both decoders, and each of them taken by the engine's own.
TEST(PngDecoder, EveryBuiltAssetDecodesToSdlImagesPixels) {
    const std::filesystem::path root(PICTURO_ASSETS_DIR);
    if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "the built assets are missing";
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // This also requires handled to be true, so an asset of a kind left to SDL_image fails
        // here even though the game could load it.
        expectDecodedAsSdlImageDoes(bytes);
        ++pictures;
    }
    // Guards against passing on a directory that exists but holds hardly any pictures.
    EXPECT_GT(pictures, 10);
}

// Kinds of PNG the decoder leaves to SDL_image: Texture::decode still loads them.
TEST(PngDecoder, OtherKindsOfPngGoToSdlImage) {
    const std::string rgb = zlib(filteredRows(2 * 3, 2, {0}));
    const std::string end = chunk("IEND", "");
    // Row lengths follow from the kind, for two pixels: 2 bytes for palette or grey, 4 for grey
    // and alpha, 16 for 16-bit RGBA. The palette has all 256 entries, so each random index is
    // valid.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"palette", png({ihdr({.w = 2, .h = 2, .colour = 3}), chunk("PLTE", std::string(256 * 3, '\x40')),
                         chunk("IDAT", zlib(filteredRows(2, 2, {0}))), end})},
        {"grey",
         png({ihdr({.w = 2, .h = 2, .colour = 0}), chunk("IDAT", zlib(filteredRows(2, 2, {1}))), end})},
        {"grey and alpha",
         png({ihdr({.w = 2, .h = 2, .colour = 4}), chunk("IDAT", zlib(filteredRows(4, 2, {2}))), end})},
        {"16-bit RGBA",
         png({ihdr({.w = 2, .h = 2, .depth = 16}), chunk("IDAT", zlib(filteredRows(16, 2, {3}))), end})},
        // Adam7 over 1 x 1: only the first pass has a pixel.
        {"interlaced",
         png({ihdr({.w = 1, .h = 1, .interlace = 1}), chunk("IDAT", zlib(filteredRows(4, 1, {0}))), end})},
        {"RGB with a transparent colour",
         png({ihdr({.w = 2, .h = 2, .colour = 2}), chunk("tRNS", std::string(6, '\0')), chunk("IDAT", rgb),
              end})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Starts as true so that the check below proves decode cleared it. Error stays empty
        // because leaving a file to SDL_image is no failure.
        bool handled = true;
        EXPECT_EQ(decodeOurs(c.bytes, error, handled), nullptr);
        EXPECT_FALSE(handled);
        EXPECT_TRUE(error.empty()) << error;
        SDL_Surface* s =
            Texture::decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), error);
        ASSERT_NE(s, nullptr) << error;
        // The std::string makes this compare text rather than pointers. Only the interlaced
        // picture is 1 pixel wide.
        EXPECT_EQ(s->w, c.name == std::string("interlaced") ? 1 : 2);
        SDL_FreeSurface(s);
    }
}

// A damaged file is refused with its reason, through Texture::decode, which the texture cache logs.
TEST(PngDecoder, DamagedFilesFailWithTheirReason) {
    const uint32_t w = 8, h = 4;
    // Four rows of 1 + 32 bytes make 132. The altered headers below ask for another amount: 165
    // with one row more, 99 with one row fewer, and 116 at a width of 7.
    const std::string rows = filteredRows(w * 4, h, {1, 2, 3, 4});
    // The cases cut z by position: bytes 0 and 1 are the zlib header, byte 2 starts the deflate
    // stream and the last four are the Adler-32.
    const std::string z = zlib(rows);
    const std::string head = ihdr({.w = w, .h = h});
    const std::string data = chunk("IDAT", z);
    const std::string end = chunk("IEND", "");
    // Changes one bit and leaves the chunk's CRC as it was. Offsets count from the chunk's start,
    // whose length and type take 8 bytes, so 20 hits the image data and 10 the width.
    auto flip = [](std::string s, size_t at) {
        s[at] = char(s[at] ^ 0x10);
        return s;
    };
    // The damaged stream is wrapped in a new chunk with a correct CRC, so only the inner checksum
    // can catch it.
    std::string badAdler = z;
    badAdler.back() = char(badAdler.back() ^ 1);
    std::string badFilter = rows;
    // Rows are 33 bytes long, so offset 66 is the filter byte of row 2, counting from 0. The types
    // end at 4, which makes 5 the first unknown one.
    badFilter[(w * 4 + 1) * 2] = 5;
    const struct {
        const char* name;
        // The stream's 0x07 marks a final block of the reserved type 3, and 0x789D is not a
        // multiple of 31 as a zlib header must be. A 4000 x 4000 RGBA picture needs 64,004,000 raw
        // bytes, far beyond what so short a stream can expand to. The length 0xFFFFFFF0 would wrap
        // a 32-bit offset if added to it.
        std::string bytes;
        // A part of the expected message. Some cases also fix the order of checks: the header
        // marked as 14 bytes long keeps its old CRC bytes, yet its length must be the reason
        // given.
        const char* reason;
    } cases[] = {
        {"a changed pixel byte", png({head, flip(data, 20), end}), "chunk \"IDAT\" fails its CRC"},
        {"a changed header byte", png({flip(head, 10), data, end}), "chunk \"IHDR\" fails its CRC"},
        {"a wrong Adler-32", png({head, chunk("IDAT", badAdler), end}), "fails its checksum (Adler-32)"},
        {"a broken deflate stream", png({head, chunk("IDAT", z.substr(0, 2) + "\x07" + z.substr(3)), end}),
         "not a valid deflate stream"},
        {"a broken zlib header", png({head, chunk("IDAT", "\x78\x9d" + z.substr(2)), end}),
         "no valid zlib header"},
        {"a row more than the data", png({ihdr({.w = w, .h = h + 1}), data, end}),
         "ends before the last row"},
        {"a row fewer than the data", png({ihdr({.w = w, .h = h - 1}), data, end}), "more image data than"},
        {"a pixel narrower than the data", png({ihdr({.w = w - 1, .h = h}), data, end}),
         "more image data than"},
        {"no width", png({ihdr({.w = 0, .h = h}), data, end}), "impossible size 0 x 4"},
        {"a width beyond 2^31 - 1", png({ihdr({.w = 0x80000000u, .h = h}), data, end}), "impossible size"},
        {"a side too long", png({ihdr({.w = 70000, .h = 1}), data, end}), "too large: 70000 x 1"},
        {"too many pixels", png({ihdr({.w = 16384, .h = 16384}), data, end}), "too large: 16384 x 16384"},
        {"far too little data for its size", png({ihdr({.w = 4000, .h = 4000}), data, end}),
         "cannot hold 4000 x 4000"},
        {"an unknown filter type", png({head, chunk("IDAT", zlib(badFilter)), end}),
         "unknown filter type 5 on row 2"},
        {"an unknown compression method", png({ihdr({.w = w, .h = h, .compression = 1}), data, end}),
         "unknown compression or filter method"},
        {"no IEND", png({head, data}), "cut short (no IEND chunk)"},
        {"no image data", png({head, end}), "no image data"},
        {"image data in two runs",
         png({head, chunk("IDAT", z.substr(0, 5)), chunk("tEXt", "a"), chunk("IDAT", z.substr(5)), end}),
         "not one run"},
        {"an unknown critical chunk", png({head, chunk("ABCD", ""), data, end}), "unexpected chunk \"ABCD\""},
        {"a second header", png({head, head, data, end}), "unexpected chunk \"IHDR\""},
        {"a header of the wrong length", png({head.substr(0, 3) + "\x0e" + head.substr(4) + "x", data, end}),
         "header chunk is not 13 bytes long"},
        {"a chunk longer than the file", png({head, be32(0xFFFFFFF0u) + "IDAT" + z}),
         "cut short in chunk \"IDAT\""},
        {"a chunk with no name", png({head, chunk(std::string("ID\0T", 4), z), end}), "a chunk with no name"},
        // Of a kind SDL_image reads, whose reader would go on past the end for ever.
        {"a picture with a transparent colour, cut short",
         png({head, chunk("tRNS", std::string(6, '\0'))}) + be32(16) + "IDAT\x08",
         "cut short (no IEND chunk)"},
        {"a palette picture, far too little data",
         png({ihdr({.w = 4000, .h = 4000, .colour = 3}), chunk("PLTE", std::string(3, '\0')), data, end}),
         "cannot hold 4000 x 4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        SDL_Surface* s =
            Texture::decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), error);
        EXPECT_EQ(s, nullptr);
        // Frees a surface only when a case wrongly decodes; otherwise it is null, which SDL
        // accepts.
        SDL_FreeSurface(s);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    // Cut short anywhere after the header's colour type (where the file becomes one of ours).
    const std::string whole = png({head, data, end});
    // The signature takes 8 bytes, the length and type 8 more and the header's body 13, so 29
    // bytes hold the full body but none of its CRC. The loop stops one byte short of the whole
    // file.
    for (size_t n = 29; n < whole.size(); ++n) {
        std::string error;
        bool handled = false;
        SDL_Surface* s =
            PngDecoder::decode(reinterpret_cast<const uint8_t*>(whole.data()), n, error, handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(s, nullptr) << n;
        SDL_FreeSurface(s);
        EXPECT_NE(error.find("damaged PNG picture"), std::string::npos) << n << ": " << error;
    }

    // The cache logs the reason once, and the picture is missing as any undecodable one is.
    TempDir dir;
    dir.write("broken.png", png({head, flip(data, 20), end}));
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    // The capture also resets the memory of lines logged once, so an earlier test cannot have used
    // up the one expected here.
    LogCapture log;
    EXPECT_EQ(TextureCache::getInstance()->addImage("broken.png"), nullptr);
    // The second request must fail the same way without another log line, hence the count of 1
    // below.
    EXPECT_EQ(TextureCache::getInstance()->addImage("broken.png"), nullptr);
    EXPECT_EQ(log.countContaining("\"broken.png\": damaged PNG picture: chunk \"IDAT\" fails its CRC"), 1u);
    // Both singletons outlive the test, so they are destroyed to drop the search path into the
    // temporary directory.
    TextureCache::destroyInstance();
    FileUtils::destroyInstance();
}

}  // namespace
}  // namespace eng
