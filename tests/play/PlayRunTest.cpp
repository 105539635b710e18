// Long runs on the real catalogue: adverts, achievements, level-up reports, coins and the texture cache
// over many puzzles in a row.
#include <algorithm>

#include "engine/resource/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "game/core/ZGame.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "tests/play/PlayFixture.h"

class PlayRun : public PlayFixture {
protected:
    bool useFixtureCatalogue() const override { return false; }
    void SetUp() override {
        PlayFixture::SetUp();
        if (builtImageFolder(49).empty()) GTEST_SKIP() << "the built catalogue is missing";
        GameScene::s_NoOfSolvedInARowWithoutHints = 0;
        s = openPuzzle(0);
        ASSERT_TRUE(s);
        host().takeCalls();
    }
    // Solves the current puzzle and taps continue once the overlay's advance has run; on a level-up, rolls
    // once and continues after the award.
    void solveAndContinue() {
        finishPictureLoads();
        const int index = ZGame::getInstance()->getIndex();
        solve();
        if (index >= 3 && index % 10 == 0) {
            ASSERT_TRUE(s->getLevelUpLayer()) << "index " << index;
            advance(1);
            ASSERT_TRUE(
                tapNode(findNode([](eng::Node* n) { return n->getName() == GameScene::kGetRewardsName; })));
            earned += s->getRollPrize();
            advance(GameScene::rollDuration(36) + 1);
            ASSERT_TRUE(
                tapNode(findNode([](eng::Node* n) { return n->getName() == GameScene::kContinueName; })));
            return;
        }
        ASSERT_TRUE(s->getCompletionOverlay()) << "index " << index;
        earned += 3;
        advance(0.1);
        // The rate prompt opens once, as the 16th puzzle is solved, over the overlay; the player closes it.
        const auto& dialogs = s->getDialogHost()->getChildren();
        const bool prompt = !dialogs.empty() && dialogs.back()->getDescription() == "RateAppDialog";
        EXPECT_EQ(prompt, ZGame::getInstance()->getIndex() == 16);
        if (prompt) {
            pressBack();
            advance(0.3);
        }
        ASSERT_TRUE(tapNode(s->getCompletionOverlay()->getChildByTag(GameScene::kContinueTag)));
    }
    GameScene* s = nullptr;
    int earned = 0;  // coins paid by the completions so far
};

TEST_F(PlayRun, FiftyPuzzlesInARow) {
    std::vector<std::string> achievements;
    std::vector<std::vector<std::string>> levelUps;
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        solveAndContinue();
        if (HasFatalFailure()) return;
        advance(1);  // the coins land
        EXPECT_EQ(ZGame::getInstance()->getCoins(), 50 + earned);
        finishPictureLoads();
        // Only the current puzzle's pictures stay in the cache.
        std::vector<std::string> current = s->getPicturePaths();
        std::sort(current.begin(), current.end());
        EXPECT_EQ(cachedPictures(), current);
        for (const auto& a : callArgs("completeAchievement"))
            achievements.push_back(std::to_string(i) + ":" + a[0]);
        for (const auto& t : callArgs("trackEvent")) {
            if (t[0] == "Level Up") levelUps.push_back({std::to_string(i), t[1]});
        }
        host().takeCalls();
    }
    EXPECT_EQ(store().getIntegerForKey("pos"), 50);
    EXPECT_EQ(ZGame::getInstance()->getIndex(), 50);
    // 5, 10 and 15 in a row; the 10th and the 50th puzzle.
    EXPECT_EQ(achievements, (std::vector<std::string>{"4:0", "9:1", "9:12", "14:2", "49:13"}));
    EXPECT_EQ(levelUps, (std::vector<std::vector<std::string>>{{"9", "{\"Level\": 1}"},
                                                               {"19", "{\"Level\": 2}"},
                                                               {"29", "{\"Level\": 3}"},
                                                               {"39", "{\"Level\": 4}"},
                                                               {"49", "{\"Level\": 5}"}}));
    for (int n : {0, 1, 2, 12, 13}) EXPECT_EQ(store().getIntegerForKey("ach_" + std::to_string(n)), 1) << n;
}

TEST_F(PlayRun, FullScreenAdvertsFromIndexFiveEverySecondRequest) {
    std::vector<int> requested, shown;
    for (int i = 0; i < 9; ++i) {
        solveAndContinue();
        if (HasFatalFailure()) return;
        const int index = ZGame::getInstance()->getIndex();
        for (const auto& c : callArgs("isAdCapped")) {
            if (c == std::vector<std::string>{"1", "PUZZLE_COMPLETE"}) requested.push_back(index);
        }
        for (const auto& c : callArgs("showFullscreenAd")) {
            EXPECT_EQ(c[0], "PUZZLE_COMPLETE");
            shown.push_back(index);
        }
        host().takeCalls();
    }
    EXPECT_EQ(requested, (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(shown, (std::vector<int>{6, 8}));
}

TEST_F(PlayRun, CappedFullScreenPlacementIsNotRequested) {
    host().setAnswer("isAdCapped", {"1", "PUZZLE_COMPLETE"}, 1);
    for (int i = 0; i < 8; ++i) {
        solveAndContinue();
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(host().callsOf("showFullscreenAd").empty());
}

TEST_F(PlayRun, StreakAchievementCountsFromLaunch) {
    // Four solved, then the fifth completes achievement 0 exactly once across the run.
    for (int i = 0; i < 6; ++i) {
        solveAndContinue();
        if (HasFatalFailure()) return;
    }
    const auto calls = callArgs("completeAchievement");
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_EQ(GameScene::s_NoOfSolvedInARowWithoutHints, 6);
}

TEST_F(PlayRun, HintRestartsTheStreakAndChangesTheCompletionSound) {
    std::vector<int> streakAt;
    for (int i = 0; i < 8; ++i) {
        finishPictureLoads();
        if (i == 2) {
            // A free expose on the third puzzle: one letter flies in 0.5 s after the event.
            ZGame::getInstance()->sendCustomEvent("EVENT_EXPOSE_VIDEO");
            advance(0.8);
            ASSERT_TRUE(s->isHintUsed());
        }
        takeSounds();
        for (std::size_t k = 0; k < s->getSlots().size(); ++k) {
            if (!s->getSlots()[k]->getName().empty()) continue;
            ASSERT_TRUE(typeLetters(std::string(1, s->getAnswer()[k])));
        }
        advance(0.2);
        ASSERT_TRUE(s->getCompletionOverlay());
        const auto sounds = takeSounds();
        const char* expected = i == 2 ? "sounds/Correct.mp3" : "sounds/SolveWithHint.mp3";
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), expected), sounds.end()) << i;
        advance(0.1);
        for (const auto& a : callArgs("completeAchievement")) {
            if (a[0] == "0") streakAt.push_back(i);
        }
        host().takeCalls();
        ASSERT_TRUE(tapNode(s->getCompletionOverlay()->getChildByTag(GameScene::kContinueTag)));
        advance(1.2);  // the coins land and the hint's report has gone out
    }
    // The hinted third puzzle counts as the first of a new run: five in a row end with the seventh.
    EXPECT_EQ(streakAt, std::vector<int>{6});
}
