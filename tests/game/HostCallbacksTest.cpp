/*
 * Calls the functions through which the host reports back to the game (purchases, finished videos,
 * consent, banners) and checks the coins, stored keys, recorded host calls and custom events that
 * result. Each test starts with an initialised game and a running scene whose listener collects
 * the events. takeEvents() and clearCalls() empty the two records, so an expectation covers only
 * what happened since. The screens are reached through global hooks in BridgeLinks, which a test
 * fills with its own lambdas.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "GameTestEnv.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/BridgeLinks.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/host/HostCalls.h"

namespace {

class HostCallbacksTest : public GameTestEnv {
protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        writeCatalogue(1);
        ZGame::getInstance()->init(0, 1, 1.0f, true);
        m_scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(m_scene);
        auto* listener =
            eng::EventListenerCustom::create(ZGame::CUSTOM_EVENT_CHANNEL, [this](eng::EventCustom* e) {
                // The string is copied, so the list does not depend on the sender keeping it alive
                // after the event.
                m_events.push_back(*static_cast<const std::string*>(e->getUserData()));
            });
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                   m_scene);
        // Drops whatever calls the set-up itself made, so tests count from zero.
        m_host.clearCalls();
    }
    void TearDown() override {
        // The hooks capture locals of the test body, which are already gone here, so they are
        // cleared before the rest of the teardown runs.
        BridgeLinks::get().termsScreen = nullptr;
        BridgeLinks::get().bannerBar = nullptr;
        GameTestEnv::TearDown();
    }
    std::vector<std::string> takeEvents() {
        std::vector<std::string> e;
        e.swap(m_events);
        return e;
    }
    eng::Scene* m_scene = nullptr;
    std::vector<std::string> m_events;
};

TEST_F(HostCallbacksTest, PurchasesCreditCoinsSwitchAdvertsOffAndCompleteAchievements) {
    struct Case {
        int product;
        int coins;
        bool adsAfter;
        std::vector<int> achievements;  // new completions, in order
        bool specialEvent;
    };
    // Product 1 adds coins but leaves adverts on. Products 0 and 42 add no coins and leave adverts
    // on too, yet still mark the player as a buyer and complete achievement 6.
    const Case cases[] = {
        {1, 100, true, {6}, false},      {2, 250, false, {6}, false},      {3, 750, false, {6}, false},
        {4, 3000, false, {6, 7}, false}, {5, 15000, false, {6, 8}, false}, {6, 500, false, {6}, true},
        {0, 0, true, {6}, false},        {42, 0, true, {6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        // A fresh installation for each product.
        for (const auto& e : eng::KeyValueStore::getInstance()->allEntries()) {
            // The store outlives relaunchState(). Without this, coins would carry over from the
            // last product, and achievement 6, expected for every product, would count as done
            // after the first.
            eng::KeyValueStore::getInstance()->deleteValueForKey(e.key);
        }
        relaunchState();
        ZGame::getInstance()->init(0, 1, 1.0f, true);
        m_host.clearCalls();
        ZGame* game = ZGame::getInstance();

        handleIAPComplete(c.product);
        EXPECT_TRUE(game->isPurchasedUser());
        // A new game starts with 50 coins, so product 2 must end at 50 + 250 = 300.
        EXPECT_EQ(game->getCoins(), 50 + c.coins);
        EXPECT_EQ(game->isAd(), c.adsAfter);
        std::vector<HostArg> completed;
        for (const auto& call : m_host.callsOf("completeAchievement")) completed.push_back(call.args[0]);
        std::vector<HostArg> expected(c.achievements.begin(), c.achievements.end());
        EXPECT_EQ(completed, expected);
        EXPECT_EQ(m_host.callsOf("hideBannerAd").size(), c.adsAfter ? 0u : 1u);
        bool special = false;
        for (const auto& call : m_host.callsOf("trackEvent")) {
            // Only an empty second argument counts: the event with any other text leaves this
            // false and fails the row for product 6.
            if (call.args[0] == HostArg(std::string("Special IAP")))
                special = call.args[1] == HostArg(std::string(""));
        }
        EXPECT_EQ(special, c.specialEvent);
    }
}

TEST_F(HostCallbacksTest, PurchaseClosesTheStoreBeforeTheCoinsArriveAndARepeatCompletesNothingAgain) {
    handleIAPComplete(4);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"EVENT_HIDE_STORE_DIALOG", "EVENT_COINS_UPDATED"}));
    m_host.clearCalls();
    handleIAPComplete(4);
    // The repeat is credited in full, 50 + 3000 + 3000, although its achievements are not reported
    // again.
    EXPECT_EQ(ZGame::getInstance()->getCoins(), 50 + 6000);
    EXPECT_TRUE(m_host.callsOf("completeAchievement").empty());
}

// Near the largest int a purchase stops the balance there, stored, instead of wrapping negative.
TEST_F(HostCallbacksTest, PurchasesAtTheBalanceLimitStopThere) {
    ZGame* game = ZGame::getInstance();
    // Product 5 adds 15000, which would pass the limit by 14900; the second purchase then starts
    // exactly at the limit.
    game->setCoins(INT_MAX - 100, false);
    handleIAPComplete(5);
    EXPECT_EQ(game->getCoins(), INT_MAX);
    handleIAPComplete(5);
    EXPECT_EQ(game->getCoins(), INT_MAX);
    EXPECT_EQ(eng::KeyValueStore::getInstance()->getIntegerForKey("coins"), INT_MAX);
}

TEST_F(HostCallbacksTest, VideoCompletionMapsTheStoredPlacementToItsEvent) {
    struct Case {
        const char* placement;  // null: never requested
        const char* event;      // null: none
        const char* tracked;    // null: none
    };
    // The lower-case row shows that placements are matched by exact case. Only the two letter
    // hints are tracked as well as raising their event.
    const Case cases[] = {
        {"ROLL_AGAIN", "EVENT_ROLL_AGAIN", nullptr},
        {"10_MORE_COINS", "EVENT_10_COINS", nullptr},
        {"REMOVE_LETTERS", "EVENT_REMOVE_VIDEO", "Video Viewed REMOVE"},
        {"EXPOSE_A_LETTER", "EVENT_EXPOSE_VIDEO", "Video Viewed EXPOSE"},
        {"expose_a_letter", nullptr, nullptr},
        {"SOMETHING_ELSE", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement ? c.placement : "(none)");
        // Without this, the row with no placement would find the one stored by the row before it.
        eng::KeyValueStore::getInstance()->deleteValueForKey("video_placement");
        // This call is what stores the placement; its own host call is dropped on the next line so
        // that it is not counted.
        if (c.placement) PCShowRewardVideo(c.placement);
        m_host.clearCalls();
        takeEvents();
        handleVideoCompleted();
        handleVideoCompleted();  // the placement is not cleared: the reward comes again
        std::vector<std::string> expected;
        if (c.event) expected = {c.event, c.event};
        EXPECT_EQ(takeEvents(), expected);
        auto tracked = m_host.callsOf("trackEvent");
        // Two completions give two tracked calls. The assertion stops the test here on a wrong
        // count, before tracked[0] is read.
        ASSERT_EQ(tracked.size(), c.tracked ? 2u : 0u);
        if (c.tracked) {
            EXPECT_EQ(tracked[0].args, (std::vector<HostArg>{std::string(c.tracked), std::string("")}));
        }
    }
}

TEST_F(HostCallbacksTest, ConsentPromptIsRecordedAtOnceAndOpensTheTermsWhenTheGameHasStarted) {
    int opened = 0;
    BridgeLinks::get().termsScreen = [&] { ++opened; };
    handleShowConsent();
    // Nothing flushes the store in this test, so finding the values in the file proves the
    // callback committed them itself.
    EXPECT_EQ(committed("show_terms"), "1");
    EXPECT_EQ(committed("consent_dialog_shown"), "1");
    // Before the game has started, the prompt is only noted as pending and the terms hook is not
    // called.
    EXPECT_EQ(ZGame::getInstance()->consentPending, 1);
    EXPECT_EQ(opened, 0);

    // Cleared by hand, so the last check shows that opening the terms directly does not mark the
    // prompt as pending again.
    ZGame::getInstance()->consentPending = 0;
    ZGame::getInstance()->gameStarted = 1;
    handleShowConsent();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ZGame::getInstance()->consentPending, 0);
}

TEST_F(HostCallbacksTest, BannerBarHeight) {
    // The banner's height is scaled from 1920 to 1416 and 6 is added: 150 * 1416 / 1920 = 110.625,
    // plus 6 is 116.625. With no banner the 6 remains.
    EXPECT_EQ(bannerBarHeight(150, 1920, 1416), 116);  // 116.625 truncated
    EXPECT_EQ(bannerBarHeight(0, 1920, 1416), 6);
}

TEST_F(HostCallbacksTest, BannerReachesOnlyTheScreenLayerOfTheRunningScene) {
    std::vector<std::vector<int>> seen;
    BridgeLinks::get().bannerBar = [&](eng::Node* node, int a, int b) {
        seen.push_back({node->getTag(), a, b});
        return true;
    };
    // The two ratios differ slightly: scaling by width would give 150 * 800 / 1080 + 6, about 117,
    // so the expected 116 also shows that the heights are used.
    eng::Director::getInstance()->setFrameSize(eng::Size(1080, 1920));
    eng::Director::getInstance()->setDesignResolutionSize(800, 1416);
    handleBannerAdLoaded(1, 150);
    EXPECT_TRUE(seen.empty());  // no "z_layer" child

    auto* layer = eng::Node::create();
    layer->setTag(77);
    // The child is found by this name; the tag 77 only lets the hook's record prove which node it
    // was given.
    m_scene->addChild(layer, 0, "z_layer");
    handleBannerAdLoaded(1, 150);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<int>{77, 1, 116}));
}

}  // namespace
