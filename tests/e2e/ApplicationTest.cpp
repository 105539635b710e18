// The engine's application base as the desktop main (and the Android glue) drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"

namespace {

// Logs each callback by name so that tests can compare the whole sequence, and keeps the view made
// at launch. The background and foreground overrides also call the base versions, because the
// tests check the Director's animation state as well as the log.
class RecordingApp : public eng::Application {
public:
    void initContextAttributes() override {
        log.push_back("attributes");
        eng::ContextAttributes a;
        a.depthBits = 16;
        setContextAttributes(a);
    }
    bool applicationDidFinishLaunching() override {
        log.push_back("launched");
        view = createView("App name");
        return true;
    }
    void applicationDidEnterBackground() override {
        log.push_back("background");
        Application::applicationDidEnterBackground();
    }
    void applicationWillEnterForeground() override {
        log.push_back("foreground");
        Application::applicationWillEnterForeground();
    }
    std::vector<std::string> log;
    eng::View* view = nullptr;
};

class ApplicationBase : public ::testing::Test {
protected:
    // The Director, view, factory and context attributes are reached through static calls and
    // outlive a test's app, so they are reset here. The factory matters most: one test installs a
    // lambda that refers to its own local string, which is gone once that test returns.
    void TearDown() override {
        eng::Director::destroyInstance();
        eng::Application::setView(nullptr);
        eng::Application::setViewFactory({});
        eng::Application::setContextAttributes({});
    }
};

// Four calls follow the launch but only two are logged: the first enterForeground and the second
// enterBackground change nothing.
TEST_F(ApplicationBase, NotificationsArriveInOrderAndRepeatsAreDropped) {
    RecordingApp app;
    ASSERT_TRUE(app.launch());
    EXPECT_EQ(eng::Application::getContextAttributes().depthBits, 16);
    app.enterForeground();  // not in the background: nothing to report
    app.enterBackground();
    app.enterBackground();
    EXPECT_FALSE(eng::Director::getInstance()->isAnimationRunning());
    app.enterForeground();
    EXPECT_TRUE(eng::Director::getInstance()->isAnimationRunning());
    EXPECT_EQ(app.log, (std::vector<std::string>{"attributes", "launched", "background", "foreground"}));
}

TEST_F(ApplicationBase, WithoutAFactoryTheViewIsOffScreenAtTheDirectorsFrame) {
    // Must precede launch, because the app creates its view while launching and the view takes its
    // frame from the Director.
    eng::Director::getInstance()->setFrameSize(eng::Size(720, 1280));
    RecordingApp app;
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.view, nullptr);
    EXPECT_EQ(app.view->getName(), "App name");
    EXPECT_FALSE(app.view->isOnScreen());
    EXPECT_EQ(app.view->getFrameSize().width, 720);
    // The engine keeps its view: a second request returns it unchanged.
    EXPECT_EQ(eng::Application::createView("Other"), app.view);
    EXPECT_EQ(app.view->getName(), "App name");
}

// The test never sets the Director's frame size itself, so a height of 2400 can only have come
// from the view the factory returned.
TEST_F(ApplicationBase, TheFactoryMakesTheViewAndItsFrameReachesTheDirector) {
    std::string asked;
    eng::Application::setViewFactory([&](const std::string& name) {
        asked = name;
        return std::make_unique<eng::View>(name, eng::Size(1080, 2400));
    });
    RecordingApp app;
    ASSERT_TRUE(app.launch());
    EXPECT_EQ(asked, "App name");
    EXPECT_EQ(eng::Director::getInstance()->getFrameSize().height, 2400);
}

TEST_F(ApplicationBase, AReplacementStaysTheInstanceWhenTheOldOneDies) {
    auto first = std::make_unique<RecordingApp>();
    EXPECT_EQ(eng::Application::getInstance(), first.get());
    auto second = std::make_unique<RecordingApp>();
    // By now the second app is the registered instance, so destroying the first must not clear the
    // pointer; only destroying the second brings it back to null.
    first.reset();
    EXPECT_EQ(eng::Application::getInstance(), second.get());
    second.reset();
    EXPECT_EQ(eng::Application::getInstance(), nullptr);
}

}  // namespace
