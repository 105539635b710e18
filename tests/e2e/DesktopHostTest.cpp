// The desktop's simulated host in process: its overlays, their buttons and the callbacks they deliver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/DesktopOverlay.h"
#include "app/desktop/NodeQuery.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/FontCache.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/host/HostCalls.h"

namespace fs = std::filesystem;

namespace {

// Puts a real Director, scene and game around the simulated host, so that a test makes the host
// calls through the PC functions and then looks for the result as a named child of the scene. The
// engine's singletons outlive a test, so whatever SetUp creates has to be undone in TearDown.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "picturo-e2e-host-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer
        // and pattern holds the real directory afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        auto* fu = eng::FileUtils::getInstance();
        fu->setSearchPaths({PICTURO_ASSETS_DIR, PICTURO_SOURCE_DIR "/app/desktop/assets"});
        fu->setWritablePath(m_dir);
        auto* d = eng::Director::getInstance();
        d->setFrameSize(eng::Size(1080, 1920));
        d->setDesignResolutionSize(800, 1416);
        m_scene = eng::Scene::create();
        // A screen's own listener, which an open overlay must keep every touch from.
        auto* screen = eng::EventListenerTouchOneByOne::create();
        // Counts the touches that get past an overlay. Returning true claims the touch, as a real
        // screen would.
        screen->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++m_screenTouches;
            return true;
        };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(screen, 19, m_scene);
        d->runWithScene(m_scene);
        ZGame::getInstance()->init(0, 1, 1.0f, true);
        m_host = std::make_unique<DesktopHost>();
        // Only a raw pointer is handed over; m_host keeps the ownership and must outlive its use
        // as the host.
        setHost(m_host.get());
    }
    // The order matters: the host is unhooked before it is destroyed, and the Director goes while
    // the host object still exists. The directory is removed last, after the store that was opened
    // during the test is gone. The error_code keeps a failed removal from throwing.
    void TearDown() override {
        setHost(nullptr);
        eng::Director::destroyInstance();
        m_host.reset();
        ZGame::destroyInstance();
        eng::KeyValueStore::destroyInstance();
        eng::FontCache::destroyInstance();
        eng::FileUtils::destroyInstance();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // Searched for afresh at each call, because the node goes away when a button is pressed; null
    // means that no overlay is open.
    eng::Node* overlay() const { return m_scene->getChildByName("desktop_overlay"); }
    // Taps an overlay button and runs the frame that delivers its callback.
    void press(int index) {
        eng::Node* o = overlay();
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_NE(o, nullptr);
        eng::Node* button = o->getChildByName("desktop_overlay_button_" + std::to_string(index));
        ASSERT_NE(button, nullptr);
        eng::Rect box = NodeQuery::worldBox(button);
        eng::HeadlessRunner().tap(eng::Vec2(box.getMidX(), box.getMidY()));
        eng::HeadlessRunner().frames(1);
    }

    std::string m_dir;
    eng::Scene* m_scene = nullptr;
    std::unique_ptr<DesktopHost> m_host;
    int m_screenTouches = 0;
};

TEST_F(DesktopHostTest, APurchaseIsCompletedOnlyWhenBought) {
    // The balance is taken as a baseline, so the test does not depend on what a new player starts
    // with.
    const int coins = ZGame::getInstance()->getCoins();
    PCStartPurchase(1);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->getDescription(), "DesktopOverlay");
    press(1);  // Cancel
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(ZGame::getInstance()->getCoins(), coins);

    PCStartPurchase(1);
    press(0);  // Buy
    EXPECT_EQ(overlay(), nullptr);
    // The cancelled purchase before this one left nothing behind: the balance is exactly one
    // credit of 100 above the baseline.
    EXPECT_EQ(ZGame::getInstance()->getCoins(), coins + 100);
    EXPECT_EQ(m_screenTouches, 0);
}

TEST_F(DesktopHostTest, TheOverlayTakesEveryTouchWhileOpen) {
    PCShowFullscreenAd("PUZZLE_COMPLETE");
    ASSERT_NE(overlay(), nullptr);
    eng::HeadlessRunner().tap(eng::Vec2(20, 20));  // beside the buttons
    EXPECT_EQ(m_screenTouches, 0);
    EXPECT_NE(overlay(), nullptr);
    press(0);
    EXPECT_EQ(overlay(), nullptr);
    // The same point as before, now with the overlay closed. This shows that the earlier zero came
    // from the overlay and not from a listener that hears nothing.
    eng::HeadlessRunner().tap(eng::Vec2(20, 20));
    EXPECT_EQ(m_screenTouches, 1);
}

TEST_F(DesktopHostTest, TheBackKeyAnswersWithTheLastButtonAndStaysWithTheOverlay) {
    int screenKeys = 0;
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](eng::KeyCode, eng::Event*) { ++screenKeys; };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 20, m_scene);
    const int coins = ZGame::getInstance()->getCoins();
    PCStartPurchase(2);
    eng::HeadlessRunner().keyBack();  // Cancel
    eng::HeadlessRunner().frames(1);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(ZGame::getInstance()->getCoins(), coins);
    EXPECT_EQ(screenKeys, 0);
    // With the overlay gone the key reaches the screen's listener, so the zero above was not a
    // dead listener.
    eng::HeadlessRunner().keyBack();
    EXPECT_EQ(screenKeys, 1);
}

TEST_F(DesktopHostTest, AWatchedVideoReportsItsCompletionInALaterFrame) {
    PCShowRewardVideo("10_MORE_COINS");
    // The placement is stored as soon as the video is shown, before either button is pressed.
    EXPECT_EQ(eng::KeyValueStore::getInstance()->getStringForKey("video_placement"), "10_MORE_COINS");
    int events = 0;
    auto* listener =
        eng::EventListenerCustom::create(ZGame::CUSTOM_EVENT_CHANNEL, [&](eng::EventCustom*) { ++events; });
    // No node is given here, so the listener does not go with the scene. It refers to the local
    // counter and is therefore removed by hand before the test ends.
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    press(1);  // Skip
    // Skipping closes the video without an event, even though press has already run the frame that
    // would deliver one.
    EXPECT_EQ(events, 0);
    PCShowRewardVideo("10_MORE_COINS");
    press(0);  // Watch to the end
    EXPECT_EQ(events, 1);
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(DesktopHostTest, TheBannerIsAStripAtTheBottom) {
    PCShowBannerAd();
    eng::Node* banner = m_scene->getChildByName("desktop_banner");
    ASSERT_NE(banner, nullptr);
    eng::Rect box = NodeQuery::worldBox(banner);
    EXPECT_FLOAT_EQ(box.origin.y, 0);
    // The strip is 150 of the frame's 1920 pixels, converted to design units: 150 / 1920 * 1416 =
    // 110.625.
    EXPECT_NEAR(box.size.height, 150.0 / 1920 * 1416, 0.01);
    PCHideBannerAd();
    EXPECT_EQ(m_scene->getChildByName("desktop_banner"), nullptr);
}

TEST_F(DesktopHostTest, TheFirstRunIsAskedForConsentOnce) {
    m_host->promptConsentIfNeeded();
    eng::HeadlessRunner().frames(1);
    auto* store = eng::KeyValueStore::getInstance();
    // No button is pressed in this test: one frame after the prompt, both the answer and the fact
    // of having asked are in the store.
    EXPECT_TRUE(store->getBoolForKey("consent_dialog_shown"));
    EXPECT_TRUE(store->getBoolForKey("show_terms"));
    // Asked once: a later run finds the answer recorded and does not ask again.
    store->setBoolForKey("show_terms", false);
    m_host->promptConsentIfNeeded();
    eng::HeadlessRunner().frames(1);
    // show_terms was cleared by hand, so a second prompt would give itself away by setting it to
    // true again.
    EXPECT_FALSE(store->getBoolForKey("show_terms"));
}

}  // namespace
