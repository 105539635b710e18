// F11 in a window on a bare X server (an Xvfb of the test's own, no window manager): the window really
// covers the display, the picture is drawn for the size the X window has (read back from X), and
// clicks map through that letterbox; F11 again brings the plain window back.
// Google Test first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <SDL_syswm.h>
#ifdef PICTURO_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif
// clang-format on

extern char** environ;

namespace {

#ifdef PICTURO_HAVE_X11

constexpr int kScreenW = 1920, kScreenH = 1200;

// An Xvfb on a free display number, stopped with the fixture.
class VirtualDisplay {
public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              screen.c_str(), "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            m_pid = -1;
            return false;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        m_display = ":" + number;
        return true;
    }
    ~VirtualDisplay() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& name() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

template <typename F>
void withoutLeakCheck(F f) {
#ifdef __SANITIZE_ADDRESS__
    __lsan_disable();
    f();
    __lsan_enable();
#else
    f();
#endif
}

class RedApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        eng::View* view = createView("Fullscreen test");
        const eng::Size frame = view->getFrameSize();
        auto* d = eng::Director::getInstance();
        d->setDesignResolutionSize(800, 800 * frame.height / frame.width);
        auto* scene = eng::Scene::create();
        const eng::Size design = d->getDesignResolutionSize();
        scene->addChild(eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), design.width, design.height));
        d->runWithScene(scene);
        return true;
    }
};

struct Geometry {
    int w = 0, h = 0;
};

class FullscreenWithoutWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_display.start()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs it)";
        setenv("DISPLAY", m_display.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
#ifdef __SANITIZE_ADDRESS__
        // The GL driver keeps allocations in a library it unloads before the leak checker looks; SDL's
        // software renderer meets the same window sizes.
        setenv("SDL_RENDER_DRIVER", "software", 1);
#endif
        eng::Application::setViewFactory([](const std::string& name) -> std::unique_ptr<eng::View> {
            std::string error;
            auto w = eng::SdlWindow::create(name, eng::Size(1080, 1920), error);
            EXPECT_TRUE(w) << error;
            return w;
        });
        m_app = std::make_unique<RedApp>();
        // SDL's X11 video keeps a few allocations of the X, input-method and D-Bus libraries it loads and
        // unloads itself, which the leak checker would report as ours: the window's opening is taken out
        // of the check. What the test then does with the window is checked.
        bool launched = false;
        withoutLeakCheck([&] { launched = m_app->launch(); });
        ASSERT_TRUE(launched);
        m_window = dynamic_cast<eng::SdlWindow*>(eng::Application::getView());
        ASSERT_NE(m_window, nullptr);
        m_input = std::make_unique<eng::SdlInput>(*m_window);
        eng::Director::getInstance()->setRenderer(&m_window->renderer());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(m_window->sdlWindow(), &info));
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        m_x = info.info.x11.display;
        m_xWindow = info.info.x11.window;
    }
    void TearDown() override {
        if (auto* d = eng::Director::peekInstance()) d->setRenderer(nullptr);
        m_input.reset();
        withoutLeakCheck([&] {
            eng::Director::destroyInstance();
            m_app.reset();
            eng::Application::setView(nullptr);
        });
        eng::Application::setViewFactory({});
    }

    // The size of the window as X has it, not as SDL believes.
    Geometry real() const {
        XWindowAttributes a{};
        XGetWindowAttributes(m_x, m_xWindow, &a);
        return {a.width, a.height};
    }
    Geometry sdl() const {
        Geometry g;
        SDL_GetWindowSize(m_window->sdlWindow(), &g.w, &g.h);
        return g;
    }
    Geometry output() const {
        Geometry g;
        SDL_GetRendererOutputSize(SDL_GetRenderer(m_window->sdlWindow()), &g.w, &g.h);
        return g;
    }
    // Runs the window's events and frames for `ms` milliseconds, as the frame loop does. SDL's own X11
    // event pump and presentation are outside the leak check (see SetUp); the game's frame is not.
    void run(int ms) {
        const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms);
        while (SDL_GetTicks() < end) {
            withoutLeakCheck([] { SDL_PumpEvents(); });
            SDL_Event e;
            while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) m_input->handle(e);
            eng::Director::getInstance()->step(1.0 / 60);
            withoutLeakCheck([this] { m_window->present(); });
            SDL_Delay(10);
        }
    }
    void pressF11() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = m_window->windowId();
        e.key.keysym.sym = SDLK_F11;
        m_input->handle(e);
    }
    // A pixel of the window as X shows it.
    SDL_Color shown(int x, int y) const {
        XImage* image = XGetImage(m_x, m_xWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {0, 0, 0, 0};
        const unsigned long p = XGetPixel(image, 0, 0);
        const SDL_Color c{static_cast<Uint8>((p & image->red_mask) >> 16),
                          static_cast<Uint8>((p & image->green_mask) >> 8),
                          static_cast<Uint8>(p & image->blue_mask), 255};
        XDestroyImage(image);
        return c;
    }
    static bool red(SDL_Color c) {
        return c.r > 200 && c.g < 40 && c.b < 40;
    }
    static bool black(SDL_Color c) {
        return c.r < 20 && c.g < 20 && c.b < 20;
    }

    // The picture fills the window's height, centred between bars, and clicks follow it.
    void expectLetterboxFor(Geometry g) {
        const eng::Rect picture = eng::SdlRenderer::letterboxRect(
            eng::Size(1080, 1920), static_cast<float>(g.w), static_cast<float>(g.h));
        const int left = static_cast<int>(picture.origin.x), right = static_cast<int>(picture.getMaxX());
        const eng::Vec2 centre = m_window->windowToFrame(g.w / 2, g.h / 2);
        EXPECT_NEAR(centre.x, 540, 3);
        EXPECT_NEAR(centre.y, 960, 3);
        EXPECT_TRUE(red(shown(g.w / 2, g.h / 2)));
        EXPECT_TRUE(red(shown(left + 4, g.h - 4)));
        EXPECT_TRUE(red(shown(right - 4, 4)));
        if (left > 8) {
            EXPECT_TRUE(black(shown(left - 4, g.h / 2))) << "a bar left of the picture";
            EXPECT_TRUE(black(shown(right + 4, g.h / 2))) << "a bar right of the picture";
            EXPECT_FALSE(m_window->isOnPicture(left - 4, g.h / 2));
        }
    }

    VirtualDisplay m_display;
    std::unique_ptr<RedApp> m_app;
    eng::SdlWindow* m_window = nullptr;
    std::unique_ptr<eng::SdlInput> m_input;
    Display* m_x = nullptr;
    Window m_xWindow = 0;
};

TEST_F(FullscreenWithoutWindowManager, F11CoversTheDisplayAndTheGameDrawsForTheSizeTheWindowHas) {
    run(300);
    const Geometry plain = real();
    ASSERT_GT(plain.w, 0);
    EXPECT_LT(plain.w, kScreenW);
    EXPECT_EQ(sdl().w, plain.w);
    EXPECT_EQ(sdl().h, plain.h);
    expectLetterboxFor(plain);

    pressF11();
    run(500);
    EXPECT_TRUE(m_window->isFullscreen());
    const Geometry full = real();
    EXPECT_EQ(full.w, kScreenW);
    EXPECT_EQ(full.h, kScreenH);
    // What SDL reports and what the renderer draws for are the size X gives the window.
    EXPECT_EQ(sdl().w, full.w);
    EXPECT_EQ(sdl().h, full.h);
    EXPECT_EQ(output().w, full.w);
    EXPECT_EQ(output().h, full.h);
    expectLetterboxFor(full);

    pressF11();
    run(500);
    EXPECT_FALSE(m_window->isFullscreen());
    const Geometry back = real();
    EXPECT_EQ(back.w, plain.w);
    EXPECT_EQ(back.h, plain.h);
    EXPECT_EQ(sdl().w, back.w);
    EXPECT_EQ(output().w, back.w);
    expectLetterboxFor(back);
}

#else

TEST(FullscreenWithoutWindowManager, NeedsXlib) {
    GTEST_SKIP() << "built without Xlib";
}

#endif

}  // namespace
