// The shared headless fixture keeps every launch apart and gives tests the game's outside world.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FakeWebView.h"
#include "engine/platform/WebView.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/host/RecordingHost.h"
#include "tests/framework/Probes.h"
#include "tests/support/GameFixture.h"

namespace {

// Checks the fixture's own promises by using it as game tests do. Each test begins with a game
// already running, and calling launch again replaces it with one that has its own data directory
// and store. The tests then read the game, the engine singletons and the fixture's records of
// sounds, web views and taps.
class GameFixtureTest : public GameFixture {};

TEST_F(GameFixtureTest, EveryLaunchStartsFromAFreshStoreAndFrame) {
    EXPECT_EQ(store().getIntegerForKey("session_count"), 1);
    // Differs from the 50 coins expected after the relaunch, so a value carried over would show.
    ZGame::getInstance()->setCoins(7, false);
    const std::string firstData = dataDir();

    Options other;
    other.frame = {1536, 2048};
    launch(other);
    EXPECT_NE(dataDir(), firstData);
    // A store kept from the first launch would already hold 1 before this session was counted.
    EXPECT_EQ(store().getIntegerForKey("session_count"), 1);
    EXPECT_EQ(ZGame::getInstance()->getCoins(), 50);
    EXPECT_EQ(ZGame::getInstance()->getScreenType(), 4);
    EXPECT_EQ(eng::Director::getInstance()->getVisibleSize(), eng::Size(800, 1064));
}

TEST_F(GameFixtureTest, SeedsTheStoreBeforeLaunchAndRecordsTheOutsideWorld) {
    Options seeded;
    seeded.beforeLaunch = [](const std::string&) {
        eng::KeyValueStore::getInstance()->setIntegerForKey("coins", 321);
    };
    launch(seeded);
    EXPECT_EQ(ZGame::getInstance()->getCoins(), 321);

    ZGame::getInstance()->playSound("sounds/Click.mp3");
    ZGame::getInstance()->playSound("sounds/no-such-sound.mp3");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});
    // Taking the sounds also empties the record, so a later check sees only newer ones.
    EXPECT_TRUE(takeSounds().empty());

    const int32_t before = eng::Clock::nowSeconds();
    moveClock(3600);
    EXPECT_EQ(eng::Clock::nowSeconds(), before + 3600);
    EXPECT_EQ(ZGame::getInstance()->getTimeInSec(), before + 3600);

    {
        auto view = eng::WebView::create();
        // Stops the test here if the list is empty, since front() needs an element.
        ASSERT_EQ(webViews().size(), 1u);
        webViews().front()->loadUrl("https://example.org/page");
        EXPECT_EQ(webViews().front()->currentUrl(), "https://example.org/page");
    }
    EXPECT_TRUE(webViews().empty());
}

TEST_F(GameFixtureTest, TapNodeTapsTheCentreOfVisibleNodesOnly) {
    ProbeScreen* screen = nullptr;
    runScene(ProbeScreen::createScene(&screen));
    EXPECT_EQ(runningScene(), screen->getParent());
    eng::Node* button = screen->addButton(3, {200, 700}, {60, 40});
    EXPECT_TRUE(tapNode(button));
    EXPECT_EQ(screen->clicks, std::vector<int>{3});
    // Hides the parent, not the button: tapNode must refuse a node whose ancestor is invisible.
    screen->setVisible(false);
    EXPECT_FALSE(tapNode(button));
    EXPECT_FALSE(tapNode(nullptr));
    EXPECT_EQ(screen->clicks.size(), 1u);
    // The search still finds the button under the hidden screen, unlike tapNode.
    EXPECT_EQ(findNode([](eng::Node* n) { return n->getTag() == 3; }), button);
}

}  // namespace
