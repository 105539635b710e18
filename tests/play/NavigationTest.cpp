// Taps on the top bar and the hint buttons, the back key and leaving for the home screen, with the
// screens of other modules replaced by recording factories.
#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/core/ZGame.h"
#include "game/framework/FrameworkLinks.h"
#include "game/framework/ZLabel.h"
#include "game/framework/ZLayer.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/PlayLinks.h"
#include "tests/play/PlayFixture.h"

class Navigation : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        PlayLinks& links = PlayLinks::get();
        links.homeScene = [this] {
            home = eng::Scene::create();
            return home;
        };
        links.openSideMenu = [this](eng::Layer* root) {
            auto* menu = eng::Layer::create();
            root->addChild(menu, 0, PlayLinks::kSideMenuTag);
            opened.push_back("side menu");
        };
        links.hideSideMenu = [this](eng::Node* menu) {
            menu->removeFromParent();
            opened.push_back("hide side menu");
        };
        auto recording = [this](const char* name) {
            return [this, name](eng::LayerColor* host) -> ZDialog* {
                EXPECT_EQ(host, screen()->getDialogHost());
                opened.push_back(name);
                return nullptr;
            };
        };
        links.exposeDialog = recording("expose");
        links.removeDialog = recording("remove");
        links.solveDialog = recording("solve");
        FrameworkLinks::get().storeDialog = recording("store");
        s = openPuzzle(0);
        ASSERT_TRUE(s);
    }
    void TearDown() override {
        PlayLinks::get() = PlayLinks();
        FrameworkLinks::get().storeDialog = nullptr;
        PlayFixture::TearDown();
    }
    eng::Node* barButton(int tag) const { return s->getRootLayer()->getChildByTag(tag); }

    GameScene* s = nullptr;
    eng::Scene* home = nullptr;
    std::vector<std::string> opened;
};

TEST_F(Navigation, EnteringShowsTheBannerAndLeavingHidesIt) {
    host().takeCalls();
    ZGame::getInstance()->setCoins(77, false);
    s = openPuzzle(1);  // the screen before it leaves, this one enters
    EXPECT_EQ(host().callsOf("hideBannerAd").size(), 1u);
    EXPECT_EQ(host().callsOf("showBannerAd").size(), 1u);
    EXPECT_EQ(s->getCoinLabel()->getString(), "77");
}

TEST_F(Navigation, ButtonsOpenTheirScreensAndDialogs) {
    for (int tag : {GameScene::kMenuTag, GameScene::kCoinsTag}) ASSERT_TRUE(tapNode(barButton(tag)));
    for (eng::Node* b : {s->getBoard()->getChildByTag(GameScene::kExposeTag),
                         s->getBoard()->getChildByTag(GameScene::kRemoveTag),
                         s->getBoard()->getChildByTag(GameScene::kSolveTag)}) {
        ASSERT_TRUE(tapNode(b));
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"side menu", "store", "expose", "remove", "solve"}));
    // The back key closes the side menu first.
    pressBack();
    EXPECT_EQ(opened.back(), "hide side menu");
    EXPECT_EQ(s->getRootLayer()->getChildByTag(PlayLinks::kSideMenuTag), nullptr);
}

TEST_F(Navigation, BackWaitsForThePreparedHomeScreenThenSlidesToIt) {
    ASSERT_TRUE(tapNode(barButton(GameScene::kBackTag)));  // before 0.35 s: nothing prepared yet
    frames(2);
    EXPECT_EQ(screen(), s);
    advance(0.35);
    ASSERT_TRUE(home);
    EXPECT_EQ(s->getPreparedHomeScene(), home);
    takeSounds();
    host().takeCalls();

    pressBack();
    EXPECT_EQ(s->getPreparedHomeScene(), nullptr);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});
    EXPECT_EQ(callArgs("isAdCapped"), (std::vector<std::vector<std::string>>{{"1", "PUZZLE_EXIT"}}));
    EXPECT_TRUE(host().callsOf("showFullscreenAd").empty());  // the first request of a run shows none
    advance(0.5);
    EXPECT_EQ(runningScene(), home);
    EXPECT_EQ(host().callsOf("hideBannerAd").size(), 1u);
}

TEST_F(Navigation, ReturningToTheScreenKeepsThePuzzleInPlay) {
    ASSERT_TRUE(typeLetters("GA"));
    advance(Key::kFlightTime);
    eng::Director::getInstance()->pushScene(eng::Scene::create());  // as the more-apps screen does
    frames(2);
    eng::Director::getInstance()->popScene();
    frames(2);
    ASSERT_EQ(screen(), s);
    ASSERT_EQ(s->getSlots().size(), 4u);
    EXPECT_EQ(s->getSlots()[0]->getName(), "G");
    EXPECT_EQ(s->getSlots()[1]->getName(), "A");
    ASSERT_TRUE(typeLetters("ME"));
    advance(Key::kFlightTime);
    EXPECT_TRUE(s->getCompletionOverlay());
}

// Covered over the open overlay (the more-apps screen), the puzzle's award lands in the balance; back
// on the screen the overlay no longer offers the "+3" it will not pay, and continue pays nothing more.
TEST_F(Navigation, ReturningOverAPaidOverlayShowsNoAwardAndPaysNothingMore) {
    const auto awardShown = [this] {
        return findNode([](eng::Node* n) {
                   auto* l = dynamic_cast<ZLabel*>(n);
                   return l && l->getString() == "+3" && l->isVisible();
               }) != nullptr;
    };
    const int before = ZGame::getInstance()->getCoins();
    solve();
    advance(0.2);  // past the advance, which saves the award
    ASSERT_TRUE(awardShown());
    EXPECT_EQ(store().getIntegerForKey("coins"), before + 3);
    EXPECT_EQ(store().unflushedCount(), 0u) << "the advance and its award wait for a later flush";

    eng::Director::getInstance()->pushScene(eng::Scene::create());
    frames(2);
    EXPECT_EQ(ZGame::getInstance()->getCoins(), before + 3);
    eng::Director::getInstance()->popScene();
    frames(2);
    ASSERT_TRUE(s->getCompletionOverlay());
    EXPECT_FALSE(awardShown());
    ASSERT_TRUE(tapNode(s->getCompletionOverlay()->getChildByTag(GameScene::kContinueTag)));
    advance(1);
    EXPECT_EQ(ZGame::getInstance()->getCoins(), before + 3);
    EXPECT_EQ(store().getIntegerForKey("coins"), before + 3);
    EXPECT_EQ(ZGame::getInstance()->getIndex(), 1);
}

TEST_F(Navigation, EverySolvedPuzzleLeadsToTheGameCompletedScreen) {
    eng::Scene* completed = nullptr;
    PlayLinks::get().gameCompletedScene = [&] {
        completed = eng::Scene::create();
        return completed;
    };
    s = openPuzzle(1600);
    ASSERT_TRUE(completed);
    advance(0.5);  // the 0.2 s slide from the right
    EXPECT_EQ(runningScene(), completed);
}

TEST_F(Navigation, LeavingWhileTheEarnedCoinsFlyStillPaysThem) {
    advance(0.35);
    ASSERT_TRUE(home);
    const int before = ZGame::getInstance()->getCoins();
    solve();
    ASSERT_TRUE(s->getCompletionOverlay());
    ASSERT_TRUE(tapNode(s->getCompletionOverlay()->getChildByTag(GameScene::kContinueTag)));
    pressBack();  // the first coin lands 0.4 s after continue, the slide home ends after 0.2 s
    advance(1);
    ASSERT_EQ(runningScene(), home);
    EXPECT_EQ(ZGame::getInstance()->getCoins(), before + 3);
}

// Leaving before the overlay's coins have landed pays what was earned, once and silently, and the
// solved puzzle stays solved; leaving after they landed pays nothing more.
TEST_F(Navigation, LeavingOverTheOverlayPaysTheEarnedCoinsOnce) {
    struct Case {
        const char* what;
        bool back;  // else the running scene is replaced
        bool continueFirst;
        double wait;  // after the solve (or the continue), before leaving
    };
    const Case cases[] = {
        {"back over the open overlay", true, false, 0.2},
        {"replaced within the overlay's first 0.1 s", false, false, 0.0},
        {"back after the coins landed", true, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s = openPuzzle(0);
        advance(0.35);  // the home screen is prepared
        ASSERT_TRUE(home);
        const int before = ZGame::getInstance()->getCoins();
        solve();
        ASSERT_TRUE(s->getCompletionOverlay());
        if (c.continueFirst) {
            ASSERT_TRUE(tapNode(s->getCompletionOverlay()->getChildByTag(GameScene::kContinueTag)));
        }
        advance(c.wait);
        takeSounds();
        if (c.back) {
            pressBack();
        } else {
            runScene(eng::Scene::create());
        }
        advance(1);
        if (c.back) {
            ASSERT_EQ(runningScene(), home);
        }
        EXPECT_EQ(ZGame::getInstance()->getCoins(), before + 3);
        EXPECT_EQ(store().getIntegerForKey("coins"), before + 3);
        EXPECT_EQ(ZGame::getInstance()->getIndex(), 1);
        for (const std::string& sound : takeSounds()) EXPECT_NE(sound, "sounds/Coin_Plus.mp3");
    }
}
