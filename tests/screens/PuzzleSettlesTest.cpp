// Every road that covers or leaves the puzzle screen while a solved puzzle is still being paid out: the
// consent prompt's terms screen pushed over it (and the fresh home that follows the answer), the more
// apps screen pushed from the side menu, back, and the game-completed screen after the last puzzle. On
// each, the puzzle advances exactly once and its coins are paid exactly once, at the moment the screen
// is covered or left; nothing the screen started wakes up later.
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/scene/ImageButton.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/play/GameCompletedScene.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/privacy/PrivacyScene.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MoreAppsScene.h"
#include "game/screens/SideMenu.h"
#include "tests/screens/ScreensFixture.h"

namespace {

// How far the solved puzzle has got when the road is taken.
enum class Moment {
    OverlayJustOpen,  // within the overlay's first 0.1 s: the advance has not run yet
    OverlayOpen,      // the advance has run, the 3 coins wait for continue
    CoinsInFlight,    // continue tapped, the coins are on their way to the balance
};
const char* name(Moment m) {
    switch (m) {
        case Moment::OverlayJustOpen:
            return "overlay just open";
        case Moment::OverlayOpen:
            return "overlay open";
        case Moment::CoinsInFlight:
            return "coins in flight";
    }
    return "?";
}

}  // namespace

class PuzzleSettles : public ScreensFixture {
protected:
    // Plays from home and solves the puzzle at `index`, leaving it at `moment`.
    GameScene* solveTo(int index, Moment moment) {
        ZGame::getInstance()->setIndex(index);
        if (!openHome() || !playFromHome()) return nullptr;
        GameScene* s = screen();
        if (!typeLetters(s->getAnswer())) return nullptr;
        for (int i = 0; i < 60 && !s->getCompletionOverlay(); ++i) frames(1);
        if (!s->getCompletionOverlay()) return nullptr;
        if (moment == Moment::OverlayOpen) advance(0.2);
        if (moment == Moment::CoinsInFlight) {
            advance(0.2);
            if (!tapNode(s->getCompletionOverlay()->getChildByTag(GameScene::kContinueTag))) return nullptr;
            advance(0.1);  // some coins still in the air
        }
        return s;
    }
    // The host asks for consent: the terms screen is pushed over whatever runs; both pages accepted.
    void consentRoad() {
        ZGame::getInstance()->gameStarted = 1;
        handleShowConsent();
        advance(0.5);
        ASSERT_TRUE(running<PrivacyScene>());
        for (const char* button : {PrivacyScene::kTermsAccept, PrivacyScene::kAccept}) {
            eng::Node* b = findNode([&](eng::Node* n) { return n->getName() == button; });
            ASSERT_TRUE(b) << button;
            ASSERT_TRUE(tapNode(b)) << button;
            advance(0.5);
        }
        ASSERT_TRUE(home());
    }
    int coins() const { return ZGame::getInstance()->getCoins(); }
    int index() const { return ZGame::getInstance()->getIndex(); }
    int storedPos() { return store().getIntegerForKey("pos", -1); }
};

TEST_F(PuzzleSettles, AConsentPromptOverASolvedPuzzleAdvancesAndPaysItOnceAndTheNextPuzzleIsTheNextOne) {
    for (Moment m : {Moment::OverlayJustOpen, Moment::OverlayOpen, Moment::CoinsInFlight}) {
        SCOPED_TRACE(name(m));
        launch(options());
        ZGame::getInstance()->setCoins(50, false);
        eng::RefPtr<GameScene> solved(solveTo(3, m));
        ASSERT_TRUE(solved);
        const int paidBefore = coins() - 50;

        consentRoad();
        EXPECT_EQ(index(), 4);
        EXPECT_EQ(coins(), 53) << "the 3 coins once (" << paidBefore << " had landed before the prompt)";
        EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 1u) << "the puzzle screen is released";
        EXPECT_FALSE(solved->isRunning());

        // Play goes on at the next puzzle, and nothing the old screen left behind pays or advances.
        ASSERT_TRUE(playFromHome());
        EXPECT_EQ(index(), 4);
        advance(5);
        EXPECT_EQ(index(), 4);
        EXPECT_EQ(coins(), 53);
        eng::KeyValueStore::getInstance()->flush();
        EXPECT_EQ(storedPos(), 4);
    }
}

TEST_F(PuzzleSettles, BackOverASolvedPuzzlePaysAtOnceAndOnce) {
    for (Moment m : {Moment::OverlayJustOpen, Moment::OverlayOpen, Moment::CoinsInFlight}) {
        SCOPED_TRACE(name(m));
        launch(options());
        ZGame::getInstance()->setCoins(50, false);
        ASSERT_TRUE(solveTo(3, m));
        pressBack();
        // Settled as the back key is pressed, not when the slide home ends.
        EXPECT_EQ(index(), 4);
        EXPECT_EQ(coins(), 53);
        advance(3);
        ASSERT_TRUE(home());
        EXPECT_EQ(index(), 4);
        EXPECT_EQ(coins(), 53);
    }
}

// More apps is pushed from the side menu while the coins fly; they are paid as it covers the screen, and
// the return pays nothing more.
TEST_F(PuzzleSettles, MoreAppsOverFlyingCoinsPaysThemOnCoverAndNotAgainOnReturn) {
    ZGame::getInstance()->setCoins(50, false);
    GameScene* s = solveTo(3, Moment::CoinsInFlight);
    ASSERT_TRUE(s);
    SideMenu* menu = openSideMenu();
    ASSERT_TRUE(menu);
    eng::Node* more = findNode([](eng::Node* n) { return n->getName() == "more_apps"; });
    ASSERT_TRUE(more);
    ASSERT_TRUE(tapNode(more));
    advance(0.5);
    ASSERT_TRUE(moreApps());
    EXPECT_EQ(coins(), 53);
    pressBack();
    advance(2);
    ASSERT_EQ(screen(), s);
    EXPECT_EQ(coins(), 53);
    EXPECT_EQ(index(), 4);
}

// The overlay left open under a pushed screen is paid when covered; continue after the return moves on
// without paying again, and a 10-coin video watched after the return pays its own 10.
TEST_F(PuzzleSettles, AnOverlayCoveredAndUncoveredPaysItsAwardOnceAndContinueMovesOn) {
    ZGame::getInstance()->setCoins(50, false);
    GameScene* s = solveTo(3, Moment::OverlayOpen);
    ASSERT_TRUE(s);
    eng::Director::getInstance()->pushScene(MoreAppsScene::createScene());
    advance(0.5);
    EXPECT_EQ(coins(), 53);
    eng::Director::getInstance()->popScene();
    advance(0.5);
    ASSERT_EQ(screen(), s);
    ASSERT_TRUE(s->getCompletionOverlay());
    ASSERT_TRUE(tapNode(s->getCompletionOverlay()->getChildByTag(GameScene::kContinueTag)));
    advance(2);
    EXPECT_EQ(coins(), 53);
    EXPECT_EQ(index(), 4);
    EXPECT_FALSE(s->getCompletionOverlay());
}

// The last puzzle's coins are still flying when the game-completed screen replaces the puzzle screen.
TEST_F(PuzzleSettles, TheLastPuzzlePaysOnceOnTheWayToTheGameCompletedScreen) {
    ZGame::getInstance()->setCoins(50, false);
    ASSERT_TRUE(solveTo(ZGame::LAST_PUZZLE_INDEX, Moment::CoinsInFlight));
    advance(3);
    ASSERT_TRUE(running<GameCompletedScene>());
    EXPECT_EQ(coins(), 53);
    EXPECT_EQ(index(), ZGame::LAST_PUZZLE_INDEX + 1);
}

// During the level-up roll: covered by the consent prompt, the roll is stopped with the screen and its
// spinning sound with it; the index had advanced once, on the solve.
TEST_F(PuzzleSettles, ALevelUpRollLeftForTheTermsOrHomeStopsItsSoundAndAdvancedOnce) {
    for (bool consent : {true, false}) {
        SCOPED_TRACE(consent ? "consent prompt" : "back");
        launch(options());
        ZGame::getInstance()->setIndex(10);
        ASSERT_TRUE(openHome());
        ASSERT_TRUE(playFromHome());
        GameScene* s = screen();
        ASSERT_TRUE(typeLetters(s->getAnswer()));
        advance(1);
        ASSERT_TRUE(s->getLevelUpLayer());
        s->roll();
        advance(0.6);  // the wheel spins
        ASSERT_TRUE(s->getRollSelector());
        auto* audio = dynamic_cast<eng::RecordingAudio*>(eng::AudioEngine::get());
        ASSERT_TRUE(audio);
        const int stopsBefore = audio->stopAllCount();
        if (consent) {
            consentRoad();
        } else {
            pressBack();
            advance(1);
            ASSERT_TRUE(home());
        }
        EXPECT_GT(audio->stopAllCount(), stopsBefore) << "the spinning wheel plays on";
        EXPECT_EQ(index(), 11);
        advance(5);
        EXPECT_EQ(index(), 11);
    }
}
