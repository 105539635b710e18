// The four host callbacks on a running game: what a purchase, a watched video, a consent prompt and a
// banner do to the real puzzle screen and the store.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/scene/Layer.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "tests/hints/HintsFixture.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class HostCallbacksTest : public HintsFixture {
protected:
    void SetUp() override {
        HintsFixture::SetUp();
        openPuzzle(kGame, 50);
        watchEvents();
    }
    // The bar under the banner on the puzzle screen: its height, or 0 when none is shown.
    float bar() const {
        eng::LayerColor* b = screen()->getBannerBar();
        return b ? b->getContentSize().height : 0;
    }
};

TEST_F(HostCallbacksTest, EveryProductNumber) {
    struct Case {
        int product;
        int coins;
        bool adsOff;
        Calls achievements;  // new completions, in order
        bool special;
    };
    const Case cases[] = {
        {-1, 0, false, {{"6"}}, false},          {0, 0, false, {{"6"}}, false},
        {1, 100, false, {{"6"}}, false},         {2, 250, true, {{"6"}}, false},
        {3, 750, true, {{"6"}}, false},          {4, 3000, true, {{"6"}, {"7"}}, false},
        {5, 15000, true, {{"6"}, {"8"}}, false}, {6, 500, true, {{"6"}}, true},
        {7, 0, false, {{"6"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        launch(options());  // a fresh installation: 50 coins, adverts on, no achievement
        openPuzzle(kGame, 50);
        watchEvents();
        takeSounds();

        handleIAPComplete(c.product);
        ZGame* game = ZGame::getInstance();
        EXPECT_TRUE(game->isPurchasedUser());
        EXPECT_TRUE(store().getBoolForKey("purchased_user", false));
        EXPECT_EQ(coins(), 50 + c.coins);
        EXPECT_EQ(game->isAd(), !c.adsOff);
        EXPECT_EQ(callArgs("hideBannerAd").size(), c.adsOff ? 1u : 0u);
        EXPECT_EQ(callArgs("completeAchievement"), c.achievements);
        bool special = false;
        for (const auto& call : callArgs("trackEvent"))
            special |= call == std::vector<std::string>{"Special IAP", ""};
        EXPECT_EQ(special, c.special);
        // The store is told to close whatever was bought, before any coins arrive.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "EVENT_HIDE_STORE_DIALOG");
        if (c.coins > 0) {
            EXPECT_EQ(screen()->getCoinLabel()->getString(),
                      std::string(1, ' ').append(std::to_string(50 + c.coins)));
            EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/BuyItem.mp3"});
        } else {
            EXPECT_TRUE(takeSounds().empty());
        }
    }
}

TEST_F(HostCallbacksTest, ARepeatedPurchaseCreditsAgainButCompletesNothingAgain) {
    handleIAPComplete(4);
    clearCalls();
    handleIAPComplete(4);
    EXPECT_EQ(coins(), 50 + 6000);
    EXPECT_TRUE(callArgs("completeAchievement").empty());
}

// What the player sees of a video reward, reported twice in a row (the placement is not cleared).
TEST_F(HostCallbacksTest, VideoCompletionsTwiceInARow) {
    struct Case {
        const char* placement;  // null: no video ever requested
        const char* event;      // null: none
        std::string slotsAfterTwo;
        int hiddenAfterTwo;
    };
    const Case cases[] = {
        {"EXPOSE_A_LETTER", "EVENT_EXPOSE_VIDEO", "two letters", 0},
        {"REMOVE_LETTERS", "EVENT_REMOVE_VIDEO", "____", 16},
        {"", nullptr, "____", 0},
        {nullptr, nullptr, "____", 0},
        {"SPIN_THE_WHEEL", nullptr, "____", 0},
        {"expose_a_letter", nullptr, "____", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement ? c.placement : "(never requested)");
        launch(options());
        openPuzzle(kGame, 0);
        letterKeys("GAMEXXXXXXXXXXXXXXXX");
        watchEvents();
        if (c.placement) PCShowRewardVideo(c.placement);
        for (int i = 0; i < 2; ++i) {
            handleVideoCompleted();
            advance(0.8);
        }
        std::vector<std::string> expected;
        if (c.event) expected = {c.event, c.event};
        EXPECT_EQ(events, expected);
        const std::string slots = slotText();
        if (c.slotsAfterTwo == "two letters") {
            int placed = 0;
            for (char s : slots) placed += s == '_' ? 0 : 1;
            EXPECT_EQ(placed, 2) << slots;
        } else {
            EXPECT_EQ(slots, c.slotsAfterTwo);
        }
        EXPECT_EQ(hiddenKeys(), c.hiddenAfterTwo);
        EXPECT_EQ(coins(), 0);
        EXPECT_EQ(storeOpened, 0);
    }
}

TEST_F(HostCallbacksTest, ConsentPromptIsKeptAtOnceAndWaitsForTheTermsScreen) {
    eng::Scene* before = runningScene();
    handleShowConsent();
    advance(0.3);
    EXPECT_EQ(runningScene(), before);  // nothing pushed before the game has started
    EXPECT_EQ(ZGame::getInstance()->consentPending, 1);
    // Flushed at once: a store closed now without committing (as a kill would) still has both flags.
    eng::KeyValueStore::destroyInstance();
    EXPECT_TRUE(store().getBoolForKey("show_terms", false));
    EXPECT_TRUE(store().getBoolForKey("consent_dialog_shown", false));
}

TEST_F(HostCallbacksTest, BannerBarOnThePuzzleScreen) {
    ASSERT_EQ(eng::Director::getInstance()->getFrameSize().height, 1920);
    ASSERT_EQ(eng::Director::getInstance()->getVisibleSize().height, 1416);
    handleBannerAdLoaded(0, 150);
    EXPECT_EQ(bar(), 116);  // 150 / 1920 × 1416 + 6 = 116.625
    handleBannerAdLoaded(0, 150);
    EXPECT_EQ(bar(), 0);  // a second banner report takes the bar away
    handleBannerAdLoadedFromHost(1.9f, 100.7f);
    EXPECT_EQ(bar(), 79);  // 100 (not 100.7) / 1920 × 1416 + 6 = 79.75
    handleBannerAdLoadedFromHost(0, 0);
    EXPECT_EQ(bar(), 0);
}

TEST_F(HostCallbacksTest, BannerWithAValueNoIntHoldsDoesNothingAndLogs) {
    const float bad[] = {kNaN, kInf, -kInf, 3e9f, -3e9f, 2147483648.0f};
    for (bool shown : {false, true}) {
        if (shown) handleBannerAdLoaded(0, 150);
        for (float v : bad) {
            for (bool first : {true, false}) {
                SCOPED_TRACE(std::to_string(v) + (first ? " first" : " second") +
                             (shown ? ", bar shown" : ""));
                const std::size_t lines = logLines().size();
                if (first) {
                    handleBannerAdLoadedFromHost(v, 150.0f);
                } else {
                    handleBannerAdLoadedFromHost(0, v);
                }
                EXPECT_EQ(bar(), shown ? 116 : 0);
                EXPECT_GT(logLines().size(), lines);
            }
        }
    }
}

// A bar taller than an int on a one-pixel frame: nothing happens, and the call is logged.
TEST_F(HostCallbacksTest, BannerWithABarBeyondAnIntDoesNothingAndLogs) {
    eng::Director* director = eng::Director::getInstance();
    const eng::Size frame = director->getFrameSize();
    director->setFrameSize(eng::Size(frame.width, 1));
    for (int banner : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(banner);
        const std::size_t lines = logLines().size();
        handleBannerAdLoaded(0, banner);
        EXPECT_EQ(bar(), 0);
        EXPECT_GT(logLines().size(), lines);
        EXPECT_EQ(bannerBarHeight(banner, 1, 1416), 0);
    }
    director->setFrameSize(frame);
    // The engine never holds a frame of height 0, but the computation does not divide by one either.
    EXPECT_EQ(bannerBarHeight(150, 0, 1416), 0);
    EXPECT_EQ(bannerBarHeight(150, kNaN, 1416), 0);
    EXPECT_EQ(bannerBarHeight(150, 1920, 1416), 116);
}

TEST(TruncateToInt, TowardZeroOnlyWhenAnIntHoldsTheValue) {
    struct Case {
        float value;
        bool fits;
        int result;
    };
    const Case cases[] = {
        {1.9f, true, 1},
        {100.7f, true, 100},
        {-1.9f, true, -1},
        {0.0f, true, 0},
        {-0.5f, true, 0},
        {2147483520.0f, true, 2147483520},  // the largest float below 2^31
        {-2147483648.0f, true, std::numeric_limits<int>::min()},
        {2147483648.0f, false, 0},
        {-2147483904.0f, false, 0},  // the next float below -2^31
        {kNaN, false, 0},
        {kInf, false, 0},
        {-kInf, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        int out = 0;
        EXPECT_EQ(truncateToInt(c.value, out), c.fits);
        EXPECT_EQ(out, c.result);
    }
}

}  // namespace
