// The desktop window and its input, in process on SDL's dummy video driver (no display needed).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/backend/sdl/SdlFrameLoop.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {

// One touch callback as the game received it, with the place in design points, not window pixels.
struct SeenTouch {
    eng::TouchPhase phase;
    eng::Vec2 at;
};

// The application under test. It writes down the touches, key releases and background changes that
// reach the game side, so a test can feed SDL events in at one end and compare what came out at
// the other.
class WindowApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        // The view comes from the factory the fixture sets, so that must be in place before
        // launch. It is created first here because its frame size decides the design height.
        eng::View* view = createView("Window test title");
        const eng::Size frame = view->getFrameSize();
        auto* d = eng::Director::getInstance();
        // The width is fixed at 800 and the height follows the frame's shape: 1080x1920 gives 800
        // * 1920 / 1080, about 1422.2.
        d->setDesignResolutionSize(800, 800 * frame.height / frame.width);
        auto* scene = eng::Scene::create();
        auto* touch = eng::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            touches.push_back({eng::TouchPhase::Began, t->getLocation()});
            // True claims the touch; the tests rely on its moves and its end being delivered
            // afterwards.
            return true;
        };
        touch->onTouchMoved = [this](eng::Touch* t, eng::Event*) {
            touches.push_back({eng::TouchPhase::Moved, t->getLocation()});
        };
        touch->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
            touches.push_back({eng::TouchPhase::Ended, t->getLocation()});
        };
        touch->onTouchCancelled = [this](eng::Touch* t, eng::Event*) {
            touches.push_back({eng::TouchPhase::Cancelled, t->getLocation()});
        };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
        auto* keys = eng::EventListenerKeyboard::create();
        // Only releases are recorded, so a key press alone leaves no entry.
        keys->onKeyReleased = [this](eng::KeyCode k, eng::Event*) { released.push_back(k); };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        d->runWithScene(scene);
        return true;
    }
    // Counts and then hands on to the base class. Keep that call: the tests also expect the
    // Director's animation to stop, which nothing in this override does itself.
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Application::applicationDidEnterBackground();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Application::applicationWillEnterForeground();
    }
    std::vector<SeenTouch> touches;
    std::vector<eng::KeyCode> released;
    int backgrounds = 0, foregrounds = 0;
};

// Opens a real SdlWindow through the application's launch and puts an SdlInput on it. Tests either
// hand events straight to m_input or push them on SDL's queue for a frame loop to collect.
class DesktopWindow : public ::testing::Test {
protected:
    // The order matters: the video driver is chosen before SDL opens a window, the factory is set
    // before launch asks for a view, and the input needs the finished window.
    void SetUp() override {
        // No display needed, and the same window size on every machine.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        eng::Application::setViewFactory([](const std::string& name) -> std::unique_ptr<eng::View> {
            std::string error;
            auto w = eng::SdlWindow::create(name, eng::Size(1080, 1920), error);
            // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that
            // returns a value. A failed creation returns null after its error text is reported.
            EXPECT_TRUE(w) << error;
            return w;
        });
        m_app = std::make_unique<WindowApp>();
        ASSERT_TRUE(m_app->launch());
        m_window = dynamic_cast<eng::SdlWindow*>(eng::Application::getView());
        ASSERT_NE(m_window, nullptr);
        m_input = std::make_unique<eng::SdlInput>(*m_window);
    }
    // The input refers to the window, so it goes first. The Director goes while the application
    // and window still exist, then the view is dropped, and last the factory, so that a later test
    // in this process does not open a window through it.
    void TearDown() override {
        m_input.reset();
        eng::Director::destroyInstance();
        m_app.reset();
        eng::Application::setView(nullptr);
        eng::Application::setViewFactory({});
    }
    // SDL_Event is a union, and motion and button events keep their coordinates in different
    // members, so the type decides which one is filled. Coordinates are window pixels from the top
    // left. Buttons are the left one unless the caller changes it afterwards.
    SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = m_window->windowId();
            e.motion.x = x, e.motion.y = y;
        } else {
            e.button.windowID = m_window->windowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x, e.button.y = y;
        }
        return e;
    }
    // All window events share one SDL type; what happened is in the event field, which `what`
    // fills.
    SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = m_window->windowId();
        e.window.event = what;
        return e;
    }
    // Sets only the key code. Modifiers stay zero, meaning none held, until a test fills them in.
    SDL_Event key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = m_window->windowId();
        e.key.keysym.sym = sym;
        return e;
    }

    std::unique_ptr<WindowApp> m_app;
    // Borrowed from the Application's view and not owned here; it is valid until TearDown clears
    // that view.
    eng::SdlWindow* m_window = nullptr;
    std::unique_ptr<eng::SdlInput> m_input;
};

TEST(DesktopWindowFit, TheWindowShrinksByOneFactorOnlyWhenTheFrameDoesNotFit) {
    struct Case {
        eng::Size frame;
        int screenW, screenH;
        int w, h;
    } cases[] = {
        {{1080, 1920}, 1766, 993, 559, 993},   // too tall: scaled by 993 / 1920
        {{720, 1280}, 2560, 1440, 720, 1280},  // fits: its own size
        {{2000, 500}, 1000, 1000, 1000, 250},  // too wide
        {{800, 1200}, 0, 0, 800, 1200},        // screen size unknown: no scaling
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        float scale = 0;
        // The rows agree with the smaller of the two screen-to-frame ratios, capped at 1. For
        // 1080x1920 on 1766x993 that is 993 / 1920, so the width is 558.56, rounded to 559. For
        // 2000x500 on 1000x1000 it is 0.5, giving 1000x250.
        eng::SdlWindow::fitToScreen(c.frame, c.screenW, c.screenH, w, h, scale);
        EXPECT_EQ(w, c.w) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(h, c.h) << c.frame.width << "x" << c.frame.height;
        EXPECT_LE(scale, 1.0f);
    }
}

TEST_F(DesktopWindow, TitledFromTheApplicationAndTheGameSeesTheFrameSize) {
    EXPECT_STREQ(SDL_GetWindowTitle(m_window->sdlWindow()), "Window test title");
    // Whatever the window's size on this screen, the frame the game lays itself out for is the asked one.
    EXPECT_EQ(eng::Director::getInstance()->getFrameSize().width, 1080);
    EXPECT_EQ(eng::Director::getInstance()->getFrameSize().height, 1920);
    EXPECT_LE(m_window->windowWidth(), 1080);
    // Both sides are whole pixels, so the shape is only nearly kept: 559 / 993 is 0.5629 against
    // 0.5625.
    EXPECT_NEAR(static_cast<float>(m_window->windowWidth()) / static_cast<float>(m_window->windowHeight()),
                1080.0f / 1920.0f, 0.01f);
}

TEST_F(DesktopWindow, TheMouseIsTheSingleTouchInDesignPoints) {
    // The window's size depends on the screen, so positions and tolerances below are worked out
    // from w and h instead of being fixed numbers.
    const int w = m_window->windowWidth(), h = m_window->windowHeight();
    const float designH = eng::Director::getInstance()->getDesignResolutionSize().height;
    m_input->handle(mouse(SDL_MOUSEMOTION, w / 2, h / 2));  // no button held: no touch
    m_input->handle(mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
    m_input->handle(mouse(SDL_MOUSEMOTION, w / 2, h / 2));
    // Window y grows downwards and design y upwards, so the far corner (w, h) must come out as x
    // 800, y 0.
    m_input->handle(mouse(SDL_MOUSEBUTTONUP, w, h));
    ASSERT_EQ(m_app->touches.size(), 3u);
    EXPECT_EQ(m_app->touches[0].phase, eng::TouchPhase::Began);
    // The window's top-left corner is the design space's top-left: x 0, y at the top.
    EXPECT_NEAR(m_app->touches[0].at.x, 0, 0.01);
    EXPECT_NEAR(m_app->touches[0].at.y, designH, 0.01);
    EXPECT_EQ(m_app->touches[1].phase, eng::TouchPhase::Moved);
    // The tolerance is one window pixel in design points, since w / 2 drops half a pixel when w is
    // odd. With w = 559 the pointer is at 279, which is 399.3 and not 400.
    EXPECT_NEAR(m_app->touches[1].at.x, 400, 800.0 / w);
    EXPECT_NEAR(m_app->touches[1].at.y, designH / 2, designH / h);
    EXPECT_EQ(m_app->touches[2].phase, eng::TouchPhase::Ended);
    EXPECT_NEAR(m_app->touches[2].at.x, 800, 0.01);
    EXPECT_NEAR(m_app->touches[2].at.y, 0, 0.01);

    // Only the left button touches; losing focus mid-touch cancels it.
    SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    right.button.button = SDL_BUTTON_RIGHT;
    m_input->handle(right);
    EXPECT_EQ(m_app->touches.size(), 3u);
    m_input->handle(mouse(SDL_MOUSEBUTTONDOWN, 5, 5));
    m_input->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // The left press added a Began as the fourth entry and the lost focus a Cancelled as the
    // fifth, hence index 4.
    ASSERT_EQ(m_app->touches.size(), 5u);
    EXPECT_EQ(m_app->touches[4].phase, eng::TouchPhase::Cancelled);
    EXPECT_FALSE(m_input->isTouchDown());
}

TEST_F(DesktopWindow, TheWheelReportsItsStepsAtThePointerInDesignPoints) {
    std::vector<std::pair<eng::Vec2, float>> wheel;
    m_input->setWheelHandler([&](eng::Vec2 at, float steps) { wheel.emplace_back(at, steps); });
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = m_window->windowId();
    e.wheel.mouseX = m_window->windowWidth() / 2;
    e.wheel.mouseY = 0;
    // Only the precise field is filled and the whole-step field stays 0, so a handler that read
    // whole steps would report nothing.
    e.wheel.preciseY = -1.5f;
    m_input->handle(e);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other sign
    m_input->handle(e);
    // An event carrying another window's id must be ignored, which is why three events leave two
    // entries.
    e.wheel.windowID = m_window->windowId() + 1;
    m_input->handle(e);
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_NEAR(wheel[0].first.x, 400, 800.0 / m_window->windowWidth());
    EXPECT_NEAR(wheel[0].first.y, eng::Director::getInstance()->getDesignResolutionSize().height, 0.01);
    EXPECT_FLOAT_EQ(wheel[0].second, -1.5f);
    // The flipped event carried the same -1.5, so its sign must have been turned round before the
    // handler saw it.
    EXPECT_FLOAT_EQ(wheel[1].second, 1.5f);
    EXPECT_TRUE(m_app->touches.empty()) << "the wheel is no touch";
}

TEST_F(DesktopWindow, EscapeIsTheBackKeyAndLettersDigitsEnterBackspaceAreTheirKeys) {
    m_input->handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
    m_input->handle(key(SDL_KEYUP, SDLK_a));
    m_input->handle(key(SDL_KEYUP, SDLK_ESCAPE));
    m_input->handle(key(SDL_KEYUP, SDLK_RETURN));
    // The keypad's 3 must arrive as the same key as the 3 in the digit row.
    m_input->handle(key(SDL_KEYUP, SDLK_KP_3));
    m_input->handle(key(SDL_KEYUP, SDLK_BACKSPACE));
    SDL_Event shortcut = key(SDL_KEYUP, SDLK_q);  // Ctrl+Q is the desktop's, not a letter
    shortcut.key.keysym.mod = KMOD_LCTRL;
    m_input->handle(shortcut);
    m_input->handle(key(SDL_KEYUP, SDLK_F1));  // no key of the game
    // Of the events above, the Escape press, Ctrl+Q and F1 leave nothing; the other five releases
    // arrive in the order they were sent.
    EXPECT_EQ(m_app->released,
              (std::vector<eng::KeyCode>{eng::keyCodeForLetter('a'), eng::KeyCode::Back, eng::KeyCode::Enter,
                                         eng::keyCodeForDigit('3'), eng::KeyCode::Backspace}));
}

TEST_F(DesktopWindow, AWindowOfAnotherShapeShowsTheFrameLetterboxed) {
    // Twice as wide as tall: the portrait frame stands in the middle, as high as the window.
    const eng::Rect r = eng::SdlRenderer::letterboxRect({1080, 1920}, 1000, 500);
    // The height limits the scale: 500 / 1920 * 1080 is 281.25 wide, leaving a bar of 359.375 on
    // each side.
    EXPECT_FLOAT_EQ(r.size.height, 500);
    EXPECT_FLOAT_EQ(r.size.width, 281.25f);
    EXPECT_FLOAT_EQ(r.origin.x, (1000 - 281.25f) / 2);
    EXPECT_NEAR(r.origin.y, 0, 1e-3);
    SDL_SetWindowSize(m_window->sdlWindow(), 1000, 500);
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window->sdlWindow(), &w, &h);
    // The rectangle arithmetic is already checked by now; only the part that needs a window really
    // of this size is skipped.
    if (w != 1000 || h != 500) GTEST_SKIP() << "this video driver keeps the window's size";
    // A press on a bar touches nothing; the picture's top-left corner is the design space's.
    m_input->handle(mouse(SDL_MOUSEBUTTONDOWN, 100, 250));
    EXPECT_TRUE(m_app->touches.empty());
    // The picture begins at x 359.375, so 360 is the first whole pixel inside it.
    m_input->handle(mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(r.origin.x) + 1, 0));
    ASSERT_EQ(m_app->touches.size(), 1u);
    const float px = static_cast<float>(static_cast<int>(r.origin.x) + 1);
    // For pixel 360 that is (360 - 359.375) * 800 / 281.25, about 1.78 design points from the left
    // edge.
    EXPECT_NEAR(m_app->touches[0].at.x, (px - r.origin.x) * 800 / r.size.width, 0.01);
    EXPECT_NEAR(m_app->touches[0].at.y, eng::Director::getInstance()->getDesignResolutionSize().height, 0.01);
    // Drawn the same way: the renderer's output is the picture, not the window.
    m_window->renderer().beginFrame();
    // Output is in whole pixels, so the 281.25 may land a pixel either way.
    EXPECT_NEAR(m_window->renderer().outputSize().width, 281, 1);
    EXPECT_EQ(m_window->renderer().outputSize().height, 500);
    m_window->renderer().endFrame();
}

TEST_F(DesktopWindow, MinimisingStopsTheFrameLoopAndRestoringRestartsIt) {
    auto* d = eng::Director::getInstance();
    eng::SdlFrameLoop loop(*m_window, *m_input);
    int turns = 0;
    // The loop asks this before each frame: true for turns 1 to 3, false on the fourth, so exactly
    // three frames run. turns is set back to 0 before each later run.
    loop.run([&] { return ++turns <= 3; });
    EXPECT_EQ(d->getFrameCount(), 3u);

    SDL_Event minimised = windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // Pushed on SDL's queue instead of given to m_input, so the loop itself has to collect it and
    // react.
    SDL_PushEvent(&minimised);
    turns = 0;
    loop.run([&] { return ++turns <= 3; });
    EXPECT_EQ(m_app->backgrounds, 1);
    EXPECT_FALSE(d->isAnimationRunning());
    EXPECT_EQ(d->getFrameCount(), 3u);  // no frame while minimised
    // A second minimise report is not passed on.
    m_input->handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_EQ(m_app->backgrounds, 1);

    SDL_Event restored = windowEvent(SDL_WINDOWEVENT_RESTORED);
    SDL_PushEvent(&restored);
    turns = 0;
    loop.run([&] { return ++turns <= 2; });
    EXPECT_EQ(m_app->foregrounds, 1);
    EXPECT_TRUE(d->isAnimationRunning());
    // The restore must take effect before the first turn is spent, so both turns draw: 3 + 2 = 5.
    EXPECT_EQ(d->getFrameCount(), 5u);
}

// On the phone SDL reports the activity's pause and resume as application events, not window events.
TEST_F(DesktopWindow, ThePhonesPauseAndResumeStopAndRestartTheFrameLoop) {
    auto* d = eng::Director::getInstance();
    eng::SdlFrameLoop loop(*m_window, *m_input);
    int turns = 0;
    SDL_Event pause{};
    pause.type = SDL_APP_WILLENTERBACKGROUND;
    // Queued before the loop runs at all, so the first run already has a pause waiting.
    SDL_PushEvent(&pause);
    loop.run([&] { return ++turns <= 3; });
    EXPECT_EQ(m_app->backgrounds, 1);
    EXPECT_FALSE(d->isAnimationRunning());
    // Noted instead of assumed to be zero; the resumed run only has to go beyond it.
    const auto framesWhilePaused = d->getFrameCount();

    SDL_Event resume{};
    resume.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&resume);
    turns = 0;
    loop.run([&] { return ++turns <= 2; });
    EXPECT_EQ(m_app->foregrounds, 1);
    EXPECT_TRUE(d->isAnimationRunning());
    EXPECT_GT(d->getFrameCount(), framesWhilePaused);

    SDL_Event terminating{};
    terminating.type = SDL_APP_TERMINATING;
    // Handed over directly, as no loop is needed to see that it counts as a request to quit.
    m_input->handle(terminating);
    EXPECT_TRUE(m_input->quitRequested());
}

TEST_F(DesktopWindow, AFrameIsDrawnStretchedIntoTheWindow) {
    auto* d = eng::Director::getInstance();
    // Red over the left half of the design space.
    const float designH = d->getDesignResolutionSize().height;
    d->getRunningScene()->addChild(eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), 400, designH));
    eng::SdlFrameLoop loop(*m_window, *m_input);
    int turns = 0;
    loop.run([&] { return ++turns <= 1; });
    ASSERT_EQ(d->getFrameCount(), 1u);

    // Reads one pixel of the renderer's output, packed with red in the highest byte and alpha in
    // the lowest. The last argument is the bytes per row. p starts at 0, which matches neither
    // expected colour, so a failed read fails the test.
    auto pixel = [&](int x, int y) {
        SDL_Rect r{x, y, 1, 1};
        Uint32 p = 0;
        SDL_RenderReadPixels(m_window->renderer().sdlRenderer(), &r, SDL_PIXELFORMAT_RGBA8888, &p, 4);
        return p;
    };
    int w = 0, h = 0;
    // SDL_RenderReadPixels counts in output pixels, so the sample points come from the output size
    // and not the window size.
    SDL_GetRendererOutputSize(m_window->renderer().sdlRenderer(), &w, &h);
    // A quarter and three quarters across lie well away from the edge of the red half, where
    // blending or rounding could decide the colour.
    EXPECT_EQ(pixel(w / 4, h / 2), 0xFF0000FFu);      // red, opaque
    EXPECT_EQ(pixel(3 * w / 4, h / 2), 0x000000FFu);  // the clear colour
}

TEST_F(DesktopWindow, ClosingTheWindowEndsTheLoop) {
    SDL_Event close = windowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_PushEvent(&close);
    eng::SdlFrameLoop loop(*m_window, *m_input);
    int turns = 0;
    // The bound of 1000 ends the run if the close is missed. With the close queued beforehand the
    // loop must quit before asking even once, so turns stays 0.
    loop.run([&] { return ++turns < 1000; });
    EXPECT_TRUE(m_input->quitRequested());
    EXPECT_EQ(turns, 0);
}

}  // namespace
