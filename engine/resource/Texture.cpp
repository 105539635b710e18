#include "engine/resource/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef PICTURO_HAVE_LIBWEBP
#include <webp/decode.h>
#endif

#include <cstdint>
#include <cstring>
#include <mutex>

#include "engine/platform/Log.h"
#include "engine/platform/Memory.h"
#include "engine/resource/AssetSource.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/PngDecoder.h"

namespace eng {

namespace {
std::function<void(Texture&)> s_destructionHook;
float s_contentScale = 1.0f;
std::once_flag s_imgInit;
}  // namespace

#ifdef PICTURO_HAVE_LIBWEBP
namespace {
// Straight into the buffer the texture keeps, no copy to convert while both are held: RGBA32, or
// 24-bit RGB for a picture without alpha (the background: 11.7 MiB at w1600 instead of 15.6).
SDL_Surface* decodeWebp(const uint8_t* data, size_t size, std::string& error) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK || features.width <= 0 ||
        features.height <= 0) {
        error = "not a WebP picture";
        return nullptr;
    }
    const bool opaque = !features.has_alpha;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, features.width, features.height, opaque ? 24 : 32,
                                                    opaque ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        return nullptr;
    }
    auto* pixels = static_cast<uint8_t*>(s->pixels);
    const size_t bytes = static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h);
    if (!(opaque ? WebPDecodeRGBInto(data, size, pixels, bytes, s->pitch)
                 : WebPDecodeRGBAInto(data, size, pixels, bytes, s->pitch))) {
        SDL_FreeSurface(s);
        error = "damaged WebP picture";
        return nullptr;
    }
    return s;
}
}  // namespace
#endif

SDL_Surface* Texture::decode(const uint8_t* data, size_t size, std::string& error) {
    // Headless runs never call SDL_Init; SDL2_image decodes without it, but its loaders must be
    // initialised once before any thread uses them.
    std::call_once(s_imgInit, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP); });
    if (!data || size == 0) {
        error = "empty file";
        return nullptr;
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        error = "file too large";
        return nullptr;
    }
    // Our pictures are PNG or WebP: only those two decoders see a file. Letting SDL_image guess among
    // every format it knows would hand a damaged or foreign file to parsers the game never needs (its
    // SVG reader leaks on a malformed file).
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0;
    const bool webp =
        size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
    if (!png && !webp) {
        error = "not a PNG or WebP picture";
        return nullptr;
    }
    if (png) {
        // The game's own PNGs (8-bit RGB or RGBA), and any damaged one; SDL_image reads the other kinds.
        bool handled = false;
        SDL_Surface* s = PngDecoder::decode(data, size, error, handled);
        if (handled) return s;
    }
#ifdef PICTURO_HAVE_LIBWEBP
    if (webp) return decodeWebp(data, size, error);
#endif
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Surface* loaded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadWEBP_RW(rw);
    SDL_RWclose(rw);
    if (!loaded) {
        error = IMG_GetError();
        if (error.empty()) error = "not a PNG or WebP picture";
        return nullptr;
    }
    // A picture without alpha stays 24-bit: a quarter fewer bytes held, and renderers convert it as
    // they upload it (SdlRenderer a band of rows at a time).
    if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 || loaded->format->format == SDL_PIXELFORMAT_RGB24)
        return loaded;
    const bool opaque = !SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) && !loaded->format->palette;
    SDL_Surface* converted =
        SDL_ConvertSurfaceFormat(loaded, opaque ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) error = SDL_GetError();
    return converted;
}

bool Texture::readPixelSize(const uint8_t* d, size_t n, int& width, int& height) {
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [d](size_t i) {
        return uint32_t(d[i]) << 24 | uint32_t(d[i + 1]) << 16 | uint32_t(d[i + 2]) << 8 | d[i + 3];
    };
    auto le16 = [d](size_t i) { return uint32_t(d[i]) | uint32_t(d[i + 1]) << 8; };
    auto le24 = [d](size_t i) { return uint32_t(d[i]) | uint32_t(d[i + 1]) << 8 | uint32_t(d[i + 2]) << 16; };
    uint32_t w = 0, h = 0;
    if (n >= 24 && std::memcmp(d, kPng, 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
        w = be32(16);
        h = be32(20);
    } else if (n >= 30 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0) {
        if (std::memcmp(d + 12, "VP8X", 4) == 0) {  // extended: the canvas size, less one
            w = le24(24) + 1;
            h = le24(27) + 1;
        } else if (std::memcmp(d + 12, "VP8L", 4) == 0 &&
                   d[20] == 0x2F) {  // lossless: 14 bits each, less one
            const uint32_t bits =
                uint32_t(d[21]) | uint32_t(d[22]) << 8 | uint32_t(d[23]) << 16 | uint32_t(d[24]) << 24;
            w = (bits & 0x3FFF) + 1;
            h = ((bits >> 14) & 0x3FFF) + 1;
        } else if (std::memcmp(d + 12, "VP8 ", 4) == 0 && d[23] == 0x9D && d[24] == 0x01 && d[25] == 0x2A) {
            w = le16(26) & 0x3FFF;  // lossy: after the frame tag and its start code
            h = le16(28) & 0x3FFF;
        }
    }
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

Texture::DecodeBytes Texture::readDecodeBytes(const uint8_t* d, size_t n) {
    int w = 0, h = 0;
    if (!readPixelSize(d, n, w, h)) return {};
    const uint64_t pixels = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (d[0] == 0x89) {
        // PNG: 8-bit RGB stays 24-bit and RGBA is RGBA32, in a buffer a little larger than the pixels
        // (the engine's own decoder inflates the rows into it with their filter bytes). The rest go
        // through SDL_image, which reads a row at a time: colour type 2 (RGB) stays 24-bit and 6 (RGBA)
        // is RGBA32 as decoded; the others (a palette, grey) are decoded into a surface of their own and
        // converted to RGBA32.
        if (int channels = 0; PngDecoder::takes(d, n, channels)) {
            const uint64_t held = pixels * static_cast<uint64_t>(channels);
            return {
                held,
                PngDecoder::bufferBytes(static_cast<uint32_t>(w), static_cast<uint32_t>(h), channels) - held};
        }
        const uint8_t colourType = n > 25 ? d[25] : 6;
        if (colourType == 2) return {pixels * 3, 0};
        return {pixels * 4, colourType == 6 ? 0 : pixels * 2};
    }
    if (std::memcmp(d + 12, "VP8L", 4) == 0) {
        const bool alpha = (d[24] >> 4) & 1;  // the bit after the two 14-bit sizes
        return {pixels * (alpha ? 4 : 3), pixels * 4};
    }
    if (std::memcmp(d + 12, "VP8X", 4) == 0) return {pixels * 4, pixels * 4};  // lossless or not: the most
    return {pixels * 3, 0};  // lossy without alpha: decoded a few rows at a time straight into the surface
}

Texture* Texture::createWithSurface(SDL_Surface* surface, const std::string& name) {
    if (!surface) return nullptr;
    const uint32_t format = surface->format->format;
    if (format != SDL_PIXELFORMAT_RGBA32 && format != SDL_PIXELFORMAT_RGB24) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) return nullptr;
        surface = rgba;
    }
    auto* t = new Texture();
    // Opaque: a picture without alpha, or a surface its maker marked with the blend mode NONE.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetSurfaceBlendMode(surface, &mode);
    t->m_opaque = surface->format->format == SDL_PIXELFORMAT_RGB24 || mode == SDL_BLENDMODE_NONE;
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
    t->m_surface = surface;
    t->m_width = surface->w;
    t->m_height = surface->h;
    t->m_name = name;
    t->autorelease();
    return t;
}

bool Texture::releasePixels() {
    if (!m_reloadable || !m_surface) return false;
    SDL_FreeSurface(m_surface);
    m_surface = nullptr;
    return true;
}

SDL_Surface* Texture::acquireSurface() {
    if (m_surface || !m_reloadable) return m_surface;
    FileUtils::Located file;
    std::string bytes, error;
    if (!FileUtils::getInstance()->locate(m_name, file) || !readAll(file.source->open(file.name), bytes)) {
        logOnce(LogLevel::Warn, "Texture", "reload:" + m_name, "cannot read \"%s\" again", m_name.c_str());
        return nullptr;
    }
    SDL_Surface* s = decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
    if (!s || s->w != m_width || s->h != m_height) {
        logOnce(LogLevel::Warn, "Texture", "reload:" + m_name, "cannot decode \"%s\" again: %s",
                m_name.c_str(), s ? "its size changed" : error.c_str());
        SDL_FreeSurface(s);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    m_surface = s;
    return m_surface;
}

Texture* Texture::createWithData(const std::vector<uint8_t>& bytes, const std::string& name,
                                 std::string& error) {
    return createWithSurface(decode(bytes.data(), bytes.size(), error), name);
}

Texture::~Texture() {
    if (s_destructionHook) s_destructionHook(*this);
    SDL_FreeSurface(m_surface);
    // A large picture dropped while the game goes on (the store's when it closes, the roll's after the
    // level-up): its pixels and its renderers' copies leave holes in malloc's heaps, a decoding thread's
    // among them, which would stay resident and grow with every such picture decoded again. Returned at
    // once, the process holds what it draws.
    constexpr std::size_t kLargePicture = 1u << 20;
    const std::size_t pixels = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    if (pixels * 4 >= kLargePicture) returnFreedMemory();
}

void Texture::setDestructionHook(std::function<void(Texture&)> hook) {
    s_destructionHook = std::move(hook);
}

Size Texture::getContentSize() const {
    return getContentSizeInPixels() / s_contentScale;
}

void Texture::setContentScaleFactor(float scale) {
    if (scale > 0.0f) s_contentScale = scale;
}

float Texture::getContentScaleFactor() {
    return s_contentScale;
}

}  // namespace eng
