// The closing screen after the last puzzle: its layout by screen type, the coin label, which listener
// takes which tap, the buttons and the back key, the achievement, the share pages, and the road to it
// from the last puzzle.
#include <algorithm>

#include "engine/core/Director.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/framework/FrameworkLinks.h"
#include "game/framework/ZLabel.h"
#include "game/framework/ZLayer.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameCompletedScene.h"
#include "game/play/GameScene.h"
#include "game/play/PlayLinks.h"
#include "tests/play/PlayFixture.h"

using G = GameCompletedScene;

class GameCompleted : public PlayFixture {
protected:
    bool useFixtureCatalogue() const override { return false; }
    void SetUp() override {
        PlayFixture::SetUp();
        installRecordingLinks();
    }
    void TearDown() override {
        PlayLinks::get() = PlayLinks();
        FrameworkLinks::get().storeDialog = nullptr;
        PlayFixture::TearDown();
    }
    void installRecordingLinks() {
        PlayLinks& links = PlayLinks::get();
        links.homeScene = [this] {
            home = eng::Scene::create();
            return home;
        };
        links.moreAppsScene = [this] {
            opened.push_back("more apps");
            moreApps = eng::Scene::create();
            return moreApps;
        };
        links.openSideMenu = [this](eng::Layer* content) {
            content->addChild(eng::Layer::create(), 0, PlayLinks::kSideMenuTag);
            opened.push_back("side menu");
        };
        links.hideSideMenu = [this](eng::Node* menu) {
            menu->removeFromParent();
            opened.push_back("hide side menu");
        };
        FrameworkLinks::get().storeDialog = [this](eng::LayerColor* host) -> ZDialog* {
            EXPECT_EQ(host, completed()->getDialogHost());
            opened.push_back("store");
            return nullptr;
        };
    }
    // Runs a new closing screen and returns it.
    G* openCompleted() {
        runScene(G::createScene());
        return completed();
    }
    G* completed() const {
        eng::Scene* scene = runningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren()) {
            if (auto* g = dynamic_cast<G*>(child)) return g;
        }
        return nullptr;
    }
    eng::Node* panelButton(int tag) const { return completed()->getPanel()->getChildByTag(tag); }
    eng::Node* barButton(int tag) const { return completed()->getContentLayer()->getChildByTag(tag); }
    eng::Vec2 centre(const eng::Node* n) const {
        const eng::Rect r = worldBox(n);
        return {r.getMidX(), r.getMidY()};
    }

    eng::Scene* home = nullptr;
    eng::Scene* moreApps = nullptr;
    std::vector<std::string> opened;
};

// A banner report lays its bar only on the puzzle screen: the closing screen's layer has no name, and no
// opaque bar covers the bottom of its panel.
TEST_F(GameCompleted, ABannerReportLaysNoBarOverTheClosingScreen) {
    G* g = openCompleted();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->getName().empty());
    handleBannerAdLoaded(0, 150);
    frames(1);
    EXPECT_EQ(g->getBannerBar(), nullptr);
}

TEST_F(GameCompleted, PanelStandsWhereItsScreenTypeSays) {
    struct Case {
        eng::Size frame;
        int screenType;
        float centreY, height;
    };
    const Case cases[] = {
        {{1080, 2340}, 0, 850, 1000}, {{1080, 1920}, 1, 740, 1000}, {{1000, 1636}, 2, 660, 1000},
        {{800, 1200}, 3, 600, 960},   {{1536, 2048}, 4, 525, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenType);
        Options o = options();
        o.frame = c.frame;
        launch(o);
        installRecordingLinks();
        ASSERT_EQ(ZGame::getInstance()->getScreenType(), c.screenType);
        G* s = openCompleted();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getPanelCentreY(), c.centreY);
        EXPECT_EQ(s->getPanelHeight(), c.height);
        EXPECT_EQ(s->getPanel()->getPositionY(), c.centreY);
        EXPECT_EQ(s->getPanel()->getContentSize().height, c.height);
        EXPECT_EQ(s->getPanel()->getScale(), s->getLayerScale());
        // The dialog host stays the screen's own child, beside the content layer.
        EXPECT_EQ(s->getDialogHost()->getParent(), s);
        EXPECT_EQ(s->getContentLayer()->getParent(), s);
        // The four buttons, in the order they are hit-tested, top to bottom, each under its own text.
        std::vector<int> tags;
        float lastY = c.height;
        for (const auto& b : s->getPanelButtons()) {
            tags.push_back(b->getTag());
            EXPECT_LT(b->getPositionY(), lastY);
            lastY = b->getPositionY();
        }
        EXPECT_EQ(tags, (std::vector<int>{G::kRateTag, G::kMoreAppsTag, G::kFacebookTag, G::kTwitterTag}));
        EXPECT_EQ(s->getPanelButtons()[0]->getPositionY(), 0.48f * c.height);
        // Every panel element lies inside the visible screen, below the top bar.
        const float barBottom =
            eng::Director::getInstance()->getVisibleSize().height - 100 * s->getLayerScale();
        for (eng::Node* child : s->getPanel()->getChildren()) {
            const eng::Rect r = worldBox(child);
            EXPECT_GE(r.getMinY(), 0);
            EXPECT_LE(r.getMaxY(), barBottom) << child->getDescription();
        }
    }
}

TEST_F(GameCompleted, CoinLabelShowsTheBalanceThenWithASpaceAfterACoinChange) {
    ZGame::getInstance()->setCoins(1234, false);
    G* s = openCompleted();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getCoinLabel()->getString(), "1234");
    ZGame::getInstance()->addCoins(6, false);
    EXPECT_EQ(s->getCoinLabel()->getString(), " 1240");
}

TEST_F(GameCompleted, TapsReachAButtonOnlyWhenTheyBeginAndEndOnIt) {
    G* s = openCompleted();
    ASSERT_TRUE(s);
    host().takeCalls();
    const eng::Vec2 rate = centre(panelButton(G::kRateTag));
    const eng::Vec2 offPanel{400, worldBox(panelButton(G::kTwitterTag)).getMinY() - 30};

    touchDown(rate);  // begins on the button, ends off it
    frames(1);
    touchUp(offPanel);
    frames(1);
    touchDown(offPanel);  // begins off, ends on it
    frames(1);
    touchUp(rate);
    frames(1);
    EXPECT_TRUE(host().callsOf("rateApp").empty());

    tap(rate);
    EXPECT_EQ(host().callsOf("rateApp").size(), 1u);
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"sounds/Click.mp3"}));

    // The top bar belongs to the base layer's listener: the screen's own does not claim it.
    ASSERT_TRUE(tapNode(barButton(G::kCoinsTag)));
    ASSERT_TRUE(tapNode(barButton(G::kMenuTag)));
    EXPECT_EQ(opened, (std::vector<std::string>{"store", "side menu"}));
    EXPECT_EQ(completed(), s);
}

TEST_F(GameCompleted, BackKeyClosesTheSideMenuFirstThenGoesHome) {
    G* s = openCompleted();
    ASSERT_TRUE(s);
    ASSERT_TRUE(tapNode(barButton(G::kMenuTag)));
    ASSERT_TRUE(s->getContentLayer()->getChildByTag(PlayLinks::kSideMenuTag));
    takeSounds();
    pressBack();
    EXPECT_EQ(opened.back(), "hide side menu");
    EXPECT_EQ(s->getContentLayer()->getChildByTag(PlayLinks::kSideMenuTag), nullptr);
    EXPECT_TRUE(takeSounds().empty());
    advance(0.5);
    EXPECT_EQ(completed(), s);

    pressBack();
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"sounds/Click.mp3"}));
    advance(0.5);  // the 0.2 s slide from the left
    EXPECT_EQ(runningScene(), home);
}

TEST_F(GameCompleted, BackButtonGoesHomeAndMoreAppsIsPushedOverTheScreen) {
    G* s = openCompleted();
    ASSERT_TRUE(s);
    ASSERT_TRUE(tapNode(panelButton(G::kMoreAppsTag)));
    frames(1);
    EXPECT_EQ(runningScene(), moreApps);
    eng::Director::getInstance()->popScene();
    frames(1);
    ASSERT_EQ(completed(), s);
    // Its listener came back with it.
    host().takeCalls();
    ASSERT_TRUE(tapNode(panelButton(G::kRateTag)));
    EXPECT_EQ(host().callsOf("rateApp").size(), 1u);

    ASSERT_TRUE(tapNode(barButton(G::kBackTag)));
    advance(0.5);
    EXPECT_EQ(runningScene(), home);
}

TEST_F(GameCompleted, AchievementFourteenIsCompletedOnEveryBuildAndReportedOnce) {
    host().takeCalls();
    ASSERT_TRUE(openCompleted());
    ASSERT_TRUE(openCompleted());
    const auto reported = callArgs("completeAchievement");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (std::vector<std::string>{"14"}));
    EXPECT_EQ(store().getIntegerForKey("ach_14", 0), 1);
}

TEST_F(GameCompleted, ShareButtonsOpenTheNetworksPagesAndRecordTheShare) {
    G* s = openCompleted();
    ASSERT_TRUE(s);
    ASSERT_FALSE(ZGame::getInstance()->getFBShared());
    ASSERT_TRUE(tapNode(panelButton(G::kFacebookTag)));
    EXPECT_TRUE(ZGame::getInstance()->getFBShared());
    EXPECT_FALSE(ZGame::getInstance()->getTweeted());
    ASSERT_TRUE(tapNode(panelButton(G::kTwitterTag)));
    EXPECT_TRUE(store().getBoolForKey("fb_shared", false));
    EXPECT_TRUE(store().getBoolForKey("tweeted", false));
    const auto& urls = urlOpener().opened();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], G::shareUrl(PICTURO_FACEBOOK_SHARE_URL, PICTURO_SHARE_LINK));
    EXPECT_EQ(urls[1], G::shareUrl(PICTURO_TWITTER_SHARE_URL, PICTURO_SHARE_LINK));
    // The game's link travels as one query value: nothing in it can end the value or add a parameter.
    EXPECT_EQ(G::shareUrl("https://x.test/share?u=", "https://a.test/p?id=1&b=2 #c"),
              "https://x.test/share?u=https%3A%2F%2Fa.test%2Fp%3Fid%3D1%26b%3D2%20%23c");
    EXPECT_EQ(completed(), s);
}

TEST_F(GameCompleted, TheLastPuzzleSolvedLeadsHereAndLeavesNoPuzzleScreen) {
    PlayLinks::get().gameCompletedScene = &G::createScene;
    GameScene* s = openPuzzle(ZGame::LAST_PUZZLE_INDEX);
    ASSERT_TRUE(s);
    const int before = ZGame::getInstance()->getCoins();
    solve();
    ASSERT_TRUE(s->getCompletionOverlay());
    advance(0.2);
    ASSERT_TRUE(tapNode(s->getCompletionOverlay()->getChildByTag(GameScene::kContinueTag)));
    advance(2);
    EXPECT_EQ(ZGame::getInstance()->getIndex(), ZGame::LAST_PUZZLE_INDEX + 1);
    G* c = completed();
    ASSERT_TRUE(c);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_TRUE(findNodes([](eng::Node* n) { return n->getDescription() == "GameScene"; }).empty());
    // The puzzle's award reached the balance, and the label shows it.
    EXPECT_EQ(ZGame::getInstance()->getCoins(), before + 3);
    std::string label = " ";  // built in place: GCC 12 warns (wrongly) on " " + a temporary
    label += std::to_string(before + 3);
    EXPECT_EQ(c->getCoinLabel()->getString(), label);
    // A puzzle screen opened again goes straight back here.
    openPuzzle(ZGame::LAST_PUZZLE_INDEX + 1);
    advance(0.5);
    EXPECT_TRUE(completed());
}
