// The roads into the terms screen from the launch and from play: a consent prompt during the splash,
// "show_terms" kept from the run before, the next launch after an answer, and the data settings row of
// the side menu once the prompt has been shown.
#include <filesystem>

#include "engine/core/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/privacy/DataSettingsDialog.h"
#include "game/privacy/PrivacyScene.h"
#include "tests/privacy/PrivacyFixture.h"

namespace fs = std::filesystem;

class LaunchRoads : public PrivacyFixture {
protected:
    // Ends the run and launches again on a copy of its store, as the next start of the game would.
    void relaunchOnTheSameStore() {
        eng::KeyValueStore::getInstance()->flush();
        const std::string previous = dataDir();
        shutdown();
        Options o = options();
        o.beforeLaunch = [previous](const std::string& dir) {
            fs::copy_file(previous + "store.sqlite", dir + "store.sqlite");
        };
        launch(o);
    }
    // Lets the splash hand over, 3 s after it is first shown; `shown` seconds have passed already.
    void passTheSplash(double shown = 0) {
        ASSERT_EQ(screenClass(), "SplashScene");
        advance(2.8 - shown);
        ASSERT_EQ(screenClass(), "SplashScene") << "not before 3 s";
        advance(0.4);
    }
};

TEST_F(LaunchRoads, APromptDuringTheSplashOpensTheTermsInsteadOfHome) {
    advance(1.0);
    handleShowConsent();
    passTheSplash(1.0);
    ASSERT_TRUE(privacy()) << screenClass();
    EXPECT_FALSE(privacy()->isConsentPage());
    EXPECT_EQ(ZGame::getInstance()->consentPending, 0);
    EXPECT_EQ(ZGame::getInstance()->gameStarted, 0);
}

TEST_F(LaunchRoads, TermsKeptFromTheRunBeforeOpenAgainUntilAnsweredThenTheSplashGoesHome) {
    // The run before was asked and closed before answering.
    store().setBoolForKey("show_terms", true);
    relaunchOnTheSameStore();
    passTheSplash();
    ASSERT_TRUE(privacy()) << screenClass();
    EXPECT_EQ(ZGame::getInstance()->gameStarted, 0);

    for (const char* answer : {"accept", "decline"}) {
        SCOPED_TRACE(answer);
        store().setBoolForKey("show_terms", true);
        relaunchOnTheSameStore();
        passTheSplash();
        ASSERT_TRUE(privacy());
        tapNamed("terms_accept");
        tapNamed(answer);
        EXPECT_TRUE(onHome()) << screenClass();

        relaunchOnTheSameStore();
        passTheSplash();
        EXPECT_TRUE(onHome()) << "answered: the splash goes home, " << screenClass();
        EXPECT_EQ(ZGame::getInstance()->gameStarted, 1);
    }
}

TEST_F(LaunchRoads, APromptDuringPlayPushesTheTermsOverThePuzzleReachedThroughHome) {
    passTheSplash();
    ASSERT_TRUE(onHome());
    ASSERT_EQ(ZGame::getInstance()->gameStarted, 1);
    runScene(GameScene::createScene());
    handleShowConsent();
    frames(1);
    ASSERT_TRUE(privacy());
    auto* director = eng::Director::getInstance();
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    tapNamed("terms_accept");
    tapNamed("decline");
    EXPECT_TRUE(onHome());
    // The fresh home releases the puzzle screen below: nothing can wake it up later.
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_F(LaunchRoads, TheSideMenusDataSettingsRowOpensTheDialogOnceThePromptWasShown) {
    passTheSplash();
    handleShowConsent();  // on home: pushed at once
    frames(1);
    ASSERT_TRUE(privacy());
    tapNamed("terms_accept");
    tapNamed("accept");
    runScene(GameScene::createScene());
    advance(0.5);
    auto* screen = dynamic_cast<GameScene*>(screenLayer());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(tapNode(
        findNode([](eng::Node* n) { return n->getTag() == GameScene::kMenuTag && n->getName() == "menu"; })));
    advance(0.3);
    eng::Node* row = findNode(
        [](eng::Node* n) { return n->getTag() == 12 && n->getParent() && n->getParent()->getTag() == 888; });
    ASSERT_TRUE(row) << "the data settings row";
    ASSERT_TRUE(tapNode(row));
    advance(0.3);
    ASSERT_TRUE(dataSettings());
    host().takeCalls();
    tapDialogButton(DataSettingsDialog::kMyDataTag);
    tapDialogButton(DataSettingsDialog::kMyDataTag);
    EXPECT_EQ(host().callsOf("requestUserData").size(), 2u);
    tapDialogButton(DataSettingsDialog::kChangeConsentTag);
    ASSERT_TRUE(privacy());
    EXPECT_TRUE(privacy()->isConsentPage());
    tapNamed("accept");
    EXPECT_TRUE(onHome());
}
