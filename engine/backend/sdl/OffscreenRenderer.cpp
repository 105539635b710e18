/*
 * Draws a node tree into a memory surface through SDL's software renderer, reads pixels back and
 * writes the surface out as a PNG. The constructor builds a chain in which each link needs the one
 * before: surface, SDL renderer, SdlRenderer. If a link fails, sizes read as zero, pixels as
 * transparent black, and saving reports failure. renderNode has to run before the surface holds a
 * picture to read or save. saveScreenshot joins these steps for the Director's running scene,
 * through one renderer shared by the whole process.
 */
#include "engine/backend/sdl/OffscreenRenderer.h"

#include <SDL.h>
#include <png.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/FrameOverlay.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
const char* const kTag = "Offscreen";

// Empty until the first screenshot. Its destructor calls into SDL, so it has to be released while
// SDL is still up and not left to static destruction.
std::unique_ptr<OffscreenRenderer> s_screenshotRenderer;

// libpng reports errors by longjmp; nothing with a destructor may live between setjmp and the calls.
bool writePng(std::FILE* file, const SDL_Surface* surface, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The destroy call copes with both cases: with png null there is nothing to free, with only
    // info null it frees png.
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    // setjmp returns 0 on the first pass; an error in a later libpng call lands here again with a
    // non-zero value. png and info are not changed after this point, so they still hold their
    // values for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "libpng failed";
        return false;
    }
    png_init_io(png, file);
    // Level 1 with the "sub" filter and run-length matching: deflate's match search was most of a
    // screenshot's time; a filtered frame of flat colours and gradients compresses nearly as well.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    // Sub stores each byte minus the same channel of the pixel to its left: reds of 200, 200, 200
    // become 200, 0, 0, the kind of run Z_RLE shortens.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // The frame is shown opaque: its colour is written, not the alpha the blending left (a quarter less
    // to compress).
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface->w), static_cast<png_uint_32>(surface->h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The surface has four bytes a pixel while the header says RGB, so libpng is told to skip the
    // fourth. This follows png_write_info, when the colour type is already settled.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < surface->h; ++y) {
        // SDL may pad rows, so they are stepped by pitch, not by width times four.
        auto* row = static_cast<png_bytep>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

OffscreenRenderer::OffscreenRenderer(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) {
        ENG_LOGE(kTag, "cannot render into a %dx%d surface", widthPx, heightPx);
        return;
    }
    // RGBA32 means the bytes lie in R, G, B, A order on any endianness, which is the order
    // writePng passes to libpng.
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGBA32);
    if (!m_surface) {
        ENG_LOGE(kTag, "cannot make a %dx%d surface: %s", widthPx, heightPx, SDL_GetError());
        return;
    }
    m_sdlRenderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_sdlRenderer) {
        ENG_LOGE(kTag, "cannot make a software renderer: %s", SDL_GetError());
        // The surface goes too, so width() and height() report 0 for an object that is not valid.
        SDL_FreeSurface(m_surface);
        m_surface = nullptr;
        return;
    }
    m_renderer = std::make_unique<SdlRenderer>(m_sdlRenderer);
}

OffscreenRenderer::~OffscreenRenderer() {
    // Our SDL textures belong to the software renderer: free them before it goes.
    m_renderer.reset();
    // The renderer draws into the surface, so it is destroyed first.
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

int OffscreenRenderer::width() const {
    return m_surface ? m_surface->w : 0;
}
int OffscreenRenderer::height() const {
    return m_surface ? m_surface->h : 0;
}

void OffscreenRenderer::renderNode(Node* root, const Size& designSize, const Color4B& clear,
                                   bool withOverlays) {
    if (!valid()) return;
    // beginFrame takes its scale and clear colour from these two, so they are set before it.
    m_renderer->setDesignSize(designSize);
    m_renderer->setClearColor(clear);
    m_renderer->beginFrame();
    if (root) root->visit(*m_renderer, AffineTransform::identity());
    if (withOverlays) FrameOverlay::drawAll(*m_renderer);
    m_renderer->endFrame();
    // SDL may queue drawing commands; the flush carries them out, so that code reading the
    // surface's memory directly finds the finished frame.
    SDL_RenderFlush(m_sdlRenderer);
}

Color4B OffscreenRenderer::pixelAt(int x, int y) const {
    if (!m_surface || x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return Color4B(0, 0, 0, 0);
    const auto* row = static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
    uint32_t px = 0;
    std::memcpy(&px, row + x * 4, 4);
    Color4B c;
    SDL_GetRGBA(px, m_surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

Color4B OffscreenRenderer::pixelAtDesign(const Vec2& p, const Size& designSize) const {
    if (!m_surface || designSize.width <= 0 || designSize.height <= 0) return Color4B(0, 0, 0, 0);
    const float sx = static_cast<float>(m_surface->w) / designSize.width;
    const float sy = static_cast<float>(m_surface->h) / designSize.height;
    // On a 200x100 surface with a 100x50 design, point (10, 10) reads pixel (20, 80). floor
    // matters just left of the surface: -0.5 becomes -1 and misses, where a plain cast would give
    // column 0.
    return pixelAt(static_cast<int>(std::floor(p.x * sx)),
                   static_cast<int>(std::floor(m_surface->h - p.y * sy)));
}

namespace {

// Always returns false, so a caller can log, report and leave in one statement. The log line comes
// before the move, which may empty `reason`.
bool fail(std::string* error, std::string reason) {
    ENG_LOGE(kTag, "%s", reason.c_str());
    if (error) *error = std::move(reason);
    return false;
}

// What stands at `path` may be replaced by a PNG: nothing, or a regular file that is a PNG itself.
bool mayReplace(const std::string& path, std::string* error) {
    struct stat st {};
    // lstat looks at a symbolic link itself, not its target, so a link fails the regular-file test
    // below.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        return fail(error, "cannot look at '" + path + "': " + std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode))
        return fail(error, "'" + path + "' exists and is not a regular file; not replaced");
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char head[8] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened or is shorter than eight bytes counts as not a PNG, so even an
    // empty file is kept.
    const bool png = f && std::fread(head, 1, sizeof head, f) == sizeof head &&
                     std::memcmp(head, kSignature, sizeof head) == 0;
    if (f) std::fclose(f);
    if (!png) return fail(error, "'" + path + "' exists and is not a PNG; not replaced");
    return true;
}

}  // namespace

bool OffscreenRenderer::savePng(const std::string& path, std::string* error) const {
    if (!m_surface) return fail(error, "nothing rendered to write");
    if (path.empty()) return fail(error, "no file name given");
    if (!mayReplace(path, error)) return false;

    const std::string::size_type slash = path.rfind('/');
    // "a.png" gives ".", "/a.png" gives "/", "out/a.png" gives "out". The temporary file goes
    // there because rename cannot cross file systems.
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string tmp = dir;
    tmp += "/.picturo-png-XXXXXX";
    // mkstemp fills in the X's in place, hence the writable buffer. Every failure after this has
    // to unlink the file.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(error, "cannot write into '" + dir + "': " + std::strerror(errno));
    // As a file made by an ordinary create would be: readable by others as the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // On success the stream owns fd and fclose closes it; only on failure is it closed by hand.
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(error, "cannot write '" + tmp + "'");
    }
    std::string why;
    bool written = writePng(out, m_surface, why);
    // Closing flushes what is still buffered, so a full disk may first show here. If writePng had
    // already failed, its reason is kept.
    if (std::fclose(out) != 0 && written) {
        written = false;
        why = std::strerror(errno);
    }
    if (!written) {
        ::unlink(tmp.c_str());
        return fail(error, "cannot write '" + path + "': " + why);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        // Saved first, since unlink may overwrite errno.
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail(error, "cannot write '" + path + "': " + std::strerror(err));
    }
    return true;
}

bool OffscreenRenderer::saveScreenshot(const std::string& path, std::string* error) {
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    if (!scene) {
        ENG_LOGW(kTag, "no running scene to take a screenshot of");
        if (error) *error = "no scene is running";
        return false;
    }
    const Size frame = d->getFrameSize();
    const int w = static_cast<int>(std::lround(frame.width)), h = static_cast<int>(std::lround(frame.height));
    // The surface cannot be resized, so a new frame size needs a new renderer. The old one is
    // freed before the new one is made, so the two never take memory together.
    if (!s_screenshotRenderer || s_screenshotRenderer->width() != w || s_screenshotRenderer->height() != h) {
        s_screenshotRenderer.reset();
        s_screenshotRenderer = std::make_unique<OffscreenRenderer>(w, h);
    }
    OffscreenRenderer& off = *s_screenshotRenderer;
    if (!off.valid()) {
        // An unusable renderer is not kept, so the next call starts afresh.
        s_screenshotRenderer.reset();
        return fail(error, "no offscreen surface for the frame");
    }
    off.renderer().setReleasesPixels(true);
    off.renderNode(scene, d->getDesignResolutionSize(), Color4B(0, 0, 0, 255), true);
    const bool saved = off.savePng(path, error);
    // In a window the pictures live in the window's renderer: the screenshot's copies are not kept.
    // Headless, this renderer holds the only copy of what it drew, kept for the next screenshot.
    if (d->getRenderer()) s_screenshotRenderer.reset();
    return saved;
}

void OffscreenRenderer::releaseScreenshotRenderer() {
    s_screenshotRenderer.reset();
}

}  // namespace eng
