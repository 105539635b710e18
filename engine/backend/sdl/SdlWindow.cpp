#include "engine/backend/sdl/SdlWindow.h"

#include <SDL.h>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/WindowManagerCheck.h"
#include "engine/core/Application.h"
#include "engine/platform/Log.h"

namespace eng {

namespace {
constexpr const char* kTag = "SdlWindow";
// Room left on the screen for the window's title bar and the desktop's panels.
constexpr float kScreenShare = 0.92f;

// SDL needs the video subsystem running to accept these and reads them when a window is created,
// so create() calls this between the two steps.
void requestContextAttributes() {
    // Only a renderer that draws through OpenGL reads these; the others ignore them.
    const ContextAttributes& a = Application::getContextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    // Zero samples asks for no multisample buffer; 4 samples asks for one buffer with 4 samples.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingSamples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamplingSamples);
}
}  // namespace

SdlWindow::SdlWindow(const std::string& title, Size frameSize) : View(title, frameSize) {}

void SdlWindow::fitToScreen(Size frame, int screenW, int screenH, int& windowW, int& windowH, float& scale) {
    // An unknown screen (a zero side) keeps the frame's own size. Otherwise the tighter axis
    // decides and the factor never exceeds 1: a 1000x2000 frame on a 900x1000 screen takes min(1,
    // 0.9, 0.5) = 0.5 and becomes 500x1000.
    scale = 1;
    if (screenW > 0 && screenH > 0)
        scale = std::min(
            {1.0f, static_cast<float>(screenW) / frame.width, static_cast<float>(screenH) / frame.height});
    windowW = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
    windowH = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
    // Rounding must not push the window past the screen.
    if (screenW > 0 && screenH > 0)
        windowW = std::min(windowW, screenW), windowH = std::min(windowH, screenH);
}

namespace {
// The placement overlaps a display by enough to grab the window.
bool onSomeDisplay(const SdlWindow::Placement& p) {
    constexpr int kGrab = 48;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect d{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(i, &d) != 0) continue;
        const int w = std::min(p.x + p.w, d.x + d.w) - std::max(p.x, d.x);
        const int h = std::min(p.y + p.h, d.y + d.h) - std::max(p.y, d.y);
        if (w >= std::min(kGrab, p.w) && h >= std::min(kGrab, p.h)) return true;
    }
    return false;
}
constexpr int kMinWindowSide = 120;

bool asksForSoftwareRenderer() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return driver && SDL_strcasecmp(driver, "software") == 0;
}

// No graphics device the system could draw with: on Linux a GPU shows as a render node under /dev/dri
// (or NVIDIA's own device). Without one, OpenGL can only rasterise on the CPU, and loading it (its
// driver, LLVM, its threads) costs the start and some 75 MiB for nothing: the window draws in software
// from the start. A renderer asked for by name (SDL_RENDER_DRIVER) is still tried.
bool hasNoGpuDevice() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    }
    return !std::filesystem::exists("/dev/nvidia0", ec);
#else
    return false;
#endif
}

int softwareDriverIndex() {
    const int n = SDL_GetNumRenderDrivers();
    for (int i = 0; i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && SDL_strcmp(info.name, "software") == 0)
            return i;
    }
    return -1;
}

// The name of the OpenGL driver behind `renderer` when it rasterises on the CPU (Mesa's llvmpipe,
// softpipe, its swrast; a virtual machine's or a display without a GPU), else "".
std::string glDrawnOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || SDL_strncmp(info.name, "opengl", 6) != 0)
        return {};
    // The renderer's context is current once it is made.
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return {};
    const std::string driver(reinterpret_cast<const char*>(name));
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"})
        if (driver.find(cpu) != std::string::npos) return driver;
    return {};
}

// A software renderer draws into the window's surface. Unless told otherwise SDL presents that surface
// through a GPU renderer where it finds one, and on Linux it first opens an OpenGL context to see whose
// driver it has: a machine without a GPU then loads a software GL driver (Mesa's llvmpipe: its LLVM,
// its threads, some 75 MiB) only to copy a picture to the screen. The plain framebuffer (X's shared
// memory image) is what a surface drawn in software wants. A setting in the environment still wins.
void useFramebufferSurface() {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_NORMAL);
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, Size frameSize, std::string& error,
                                             const Placement& placement) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow(title, frameSize));
    requestContextAttributes();

    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    fitToScreen(frameSize, static_cast<int>(usable.w * kScreenShare),
                static_cast<int>(usable.h * kScreenShare), w->m_windowW, w->m_windowH, w->m_displayScale);
    if (w->m_displayScale < 1)
        ENG_LOGI(kTag, "frame %gx%g shown at %dx%d to fit the screen", frameSize.width, frameSize.height,
                 w->m_windowW, w->m_windowH);

    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (placement.valid() && onSomeDisplay(placement)) {
        x = placement.x, y = placement.y;
        // A size kept from a larger screen is cut down to this one's.
        w->m_windowW = std::max(kMinWindowSide, usable.w > 0 ? std::min(placement.w, usable.w) : placement.w);
        w->m_windowH = std::max(kMinWindowSide, usable.h > 0 ? std::min(placement.h, usable.h) : placement.h);
    }
    w->m_window = SDL_CreateWindow(title.c_str(), x, y, w->m_windowW, w->m_windowH,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!w->m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->m_window, kMinWindowSide, kMinWindowSide);
    w->placementChanged();
    w->m_windowId = SDL_GetWindowID(w->m_window);
    const bool noGpu = !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && hasNoGpuDevice();
    if (noGpu) ENG_LOGI(kTag, "no graphics device: drawing in software");
    if (!asksForSoftwareRenderer() && !noGpu) {
        w->m_sdlRenderer = SDL_CreateRenderer(w->m_window, -1, SDL_RENDERER_ACCELERATED);
        if (!w->m_sdlRenderer)
            ENG_LOGW(kTag, "no accelerated renderer (%s); drawing in software", SDL_GetError());
        // SDL's choice (no driver asked for) that turns out to be OpenGL drawn on the CPU: SDL's own
        // software renderer draws this game's frames in a fraction of the time.
        const std::string cpuDriver = w->m_sdlRenderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)
                                          ? glDrawnOnTheCpu(w->m_sdlRenderer)
                                          : std::string();
        if (!cpuDriver.empty()) {
            ENG_LOGI(kTag,
                     "the OpenGL driver draws on the CPU (%s): drawing with the software renderer instead",
                     cpuDriver.c_str());
            SDL_DestroyRenderer(w->m_sdlRenderer);
            w->m_sdlRenderer = nullptr;
        }
    }
    if (!w->m_sdlRenderer) {
        useFramebufferSurface();
        w->m_sdlRenderer = SDL_CreateRenderer(w->m_window, softwareDriverIndex(), SDL_RENDERER_SOFTWARE);
        if (w->m_sdlRenderer) w->prefaultFramebuffer();
    }
    if (!w->m_sdlRenderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    w->m_renderer = std::make_unique<SdlRenderer>(w->m_sdlRenderer);
    w->m_renderer->setLetterbox(frameSize);
    // The window's textures are the pictures' one copy.
    w->m_renderer->setReleasesPixels(true);
    w->m_renderer->setReturnsFreedMemory(true);
    w->m_renderer->setOutputFormat(SDL_GetWindowPixelFormat(w->m_window));
    return w;
}

void SdlWindow::prefaultFramebuffer() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(ENG_NO_THREADS)
    // The software renderer draws into the window's surface, which it has just made.
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface || !surface->pixels) return;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return;
    const auto start = reinterpret_cast<uintptr_t>(surface->pixels) & ~static_cast<uintptr_t>(page - 1);
    const auto end = reinterpret_cast<uintptr_t>(surface->pixels) +
                     static_cast<uintptr_t>(surface->pitch) * static_cast<uintptr_t>(surface->h);
    // The kernel makes the pages present and writable without touching their contents, so the drawing
    // may start meanwhile; a framebuffer unmapped in the meantime (a resize remakes it) makes the call
    // fail, harmlessly. A kernel without MADV_POPULATE_WRITE (before 5.14) refuses it, and the first
    // frame faults the pages itself as before.
    constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, which older headers lack
    m_prefault =
        std::thread([start, end] { madvise(reinterpret_cast<void*>(start), end - start, kPopulateWrite); });
#endif
}

SdlWindow::~SdlWindow() {
    if (m_prefault.joinable()) m_prefault.join();
    // The engine renderer frees its SDL textures, which need the SDL renderer still alive.
    m_renderer.reset();
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::setName(const std::string& name) {
    View::setName(name);
    if (m_window) SDL_SetWindowTitle(m_window, name.c_str());
}

Vec2 SdlWindow::windowToFrame(int x, int y) const {
    int w = m_windowW, h = m_windowH;
    // Asks SDL for the present size, since the player may have resized the window; the stored size
    // serves only without a window.
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    const Size& frame = getFrameSize();
    const Rect r = SdlRenderer::letterboxRect(frame, static_cast<float>(w), static_cast<float>(h));
    // An empty picture would make the divisions below divide by zero.
    if (r.size.width <= 0 || r.size.height <= 0) return {0, 0};
    // A drag that leaves the picture goes on along its edge.
    return {
        std::clamp((static_cast<float>(x) - r.origin.x) * frame.width / r.size.width, 0.0f, frame.width),
        std::clamp((static_cast<float>(y) - r.origin.y) * frame.height / r.size.height, 0.0f, frame.height)};
}

bool SdlWindow::isOnPicture(int x, int y) const {
    int w = m_windowW, h = m_windowH;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    const Rect r = SdlRenderer::letterboxRect(getFrameSize(), static_cast<float>(w), static_cast<float>(h));
    // Bars thinner than a pixel (a window whose size rounds the frame's aspect) are no bars.
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The margin of one pixel lets clicks on the rounding gap through: with the picture starting
    // at x 0.5, a click at x 0 still counts.
    return fx > r.origin.x - 1 && fy > r.origin.y - 1 && fx < r.origin.x + r.size.width + 1 &&
           fy < r.origin.y + r.size.height + 1;
}

void SdlWindow::setFullscreen(bool on) {
    if (!m_window || on == isFullscreen()) return;
    if (m_ownFullscreen) {
        // Back to the plain window where it stood before.
        m_ownFullscreen = false;
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        if (m_placement.valid()) {
            SDL_SetWindowSize(m_window, m_placement.w, m_placement.h);
            SDL_SetWindowPosition(m_window, m_placement.x, m_placement.y);
        }
        return;
    }
    if (on && !windowManagerCanFullscreen(m_window)) {
        SDL_Rect display{0, 0, 0, 0};
        const int index = SDL_GetWindowDisplayIndex(m_window);
        if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0 || display.w <= 0 || display.h <= 0) {
            ENG_LOGW(kTag, "cannot enter fullscreen: %s", SDL_GetError());
            return;
        }
        placementChanged();  // the plain window's place, to come back to
        m_ownFullscreen = true;
        ENG_LOGI(kTag, "no window manager: the window covers the display (%dx%d) itself", display.w,
                 display.h);
        SDL_SetWindowBordered(m_window, SDL_FALSE);
        SDL_SetWindowPosition(m_window, display.x, display.y);
        SDL_SetWindowSize(m_window, display.w, display.h);
        return;
    }
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        ENG_LOGW(kTag, "cannot %s fullscreen: %s", on ? "enter" : "leave", SDL_GetError());
}

bool SdlWindow::isFullscreen() const {
    // SDL's flags do not show the fullscreen the window makes by itself, hence the extra flag.
    return m_window && (m_ownFullscreen || (SDL_GetWindowFlags(m_window) &
                                            (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)));
}

void SdlWindow::placementChanged() {
    if (!m_window || m_ownFullscreen) return;
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    // In these states the window's rectangle is not the one to restore, so the last plain one is
    // kept.
    if (flags &
        (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    Placement p;
    SDL_GetWindowPosition(m_window, &p.x, &p.y);
    SDL_GetWindowSize(m_window, &p.w, &p.h);
    // A reading without an area does not replace a good placement.
    if (p.valid()) m_placement = p;
}

void SdlWindow::present() {
    SDL_RenderPresent(m_sdlRenderer);
    if (!m_presented) {
        m_presented = true;
        if (m_prefault.joinable()) m_prefault.join();
        // On the steady clock (CLOCK_MONOTONIC), which a launcher can read too: the start benchmark
        // measures the time from a process's launch to its first picture on the screen with it.
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        ENG_LOGI(kTag, "first frame presented at %.6f s on the steady clock", now);
    }
}

}  // namespace eng
