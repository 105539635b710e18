// Completion, the overlay, the advance and the next puzzle on the real screen.
#include <algorithm>

#include "engine/resource/Texture.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/PlayLinks.h"
#include "tests/play/PlayFixture.h"

namespace {

// Gives null both when no overlay is up and when the overlay has no child with that tag, so one
// check covers the two cases.
eng::Node* overlayChild(GameScene* s, int tag) {
    return s->getCompletionOverlay() ? s->getCompletionOverlay()->getChildByTag(tag) : nullptr;
}

// Works on its own copy, so the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

class Completion : public PlayFixture {
protected:
    // Leaves the first puzzle open with its pictures loaded, then empties the recorded host calls
    // and sounds, so that a test sees only what its own steps cause.
    void SetUp() override {
        PlayFixture::SetUp();
        s = openPuzzle(0);
        ASSERT_TRUE(s);
        finishPictureLoads();
        host().takeCalls();
        takeSounds();
    }
    int coins() const { return ZGame::getInstance()->getCoins(); }
    int index() const { return ZGame::getInstance()->getIndex(); }
    GameScene* s = nullptr;
};

TEST_F(Completion, OverlayThenContinuePaysThreeCoinsAndSetsUpTheNextPuzzle) {
    // Copied before the solve, because the screen empties its own list when the index advances and
    // the old paths are needed for the cache check.
    const auto oldPictures = s->getPicturePaths();
    solve();
    ASSERT_TRUE(s->getCompletionOverlay());
    EXPECT_EQ(s->getPendingCoins(), 3);
    EXPECT_EQ(takeSounds().back(), "sounds/SolveWithHint.mp3");
    EXPECT_EQ(callArgs("trackEventKochava"), (std::vector<std::vector<std::string>>{{"Puzzle Completed"}}));
    EXPECT_EQ(callArgs("trackFirebaseEvent"), (std::vector<std::vector<std::string>>{{"puzzle_complete"}}));
    EXPECT_EQ(callArgs("hapticFeedback").back(), std::vector<std::string>{"3"});
    // Keys off the slots and the hint buttons are hidden; the solved word stays.
    int shownKeys = 0;
    // Each visible key adds 1. The four left are the ones standing in the slots of the four-letter
    // answer.
    for (const auto& key : s->getKeys()) shownKeys += key->isVisible();
    EXPECT_EQ(shownKeys, 4);
    ASSERT_TRUE(overlayChild(s, GameScene::kVideoTag));
    ASSERT_TRUE(findNode([](eng::Node* n) {
        auto* l = dynamic_cast<ZLabel*>(n);
        return l && l->getString() == "Watch a video ad for 10 more coins?";
    }));
    ASSERT_TRUE(findNode([](eng::Node* n) {
        auto* l = dynamic_cast<ZLabel*>(n);
        return l && l->getString() == "+3";
    }));

    // 0.1 s later the index has advanced, the pictures are evicted and the slots are off the board.
    EXPECT_EQ(index(), 0);
    // The advance runs on a delay after the overlay opens, which is why the index is still 0 just
    // before this step and 1 after it.
    advance(0.1);
    EXPECT_EQ(index(), 1);
    EXPECT_EQ(store().getIntegerForKey("pos"), 1);
    for (const std::string& p : oldPictures)
        EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey(p), nullptr);
    EXPECT_TRUE(s->getPicturePaths().empty());
    for (const auto& slot : s->getSlots()) EXPECT_EQ(slot->getParent(), nullptr);

    // Continue closes the overlay and lays out the next puzzle at once; the award is paid over the
    // time that follows.
    ASSERT_TRUE(tapNode(overlayChild(s, GameScene::kContinueTag)));
    EXPECT_EQ(s->getCompletionOverlay(), nullptr);
    EXPECT_EQ(s->getAnswer(), "ICECREAM");
    for (const auto& key : s->getKeys()) {
        EXPECT_TRUE(key->isVisible());
        EXPECT_FALSE(key->isMoved());
        EXPECT_EQ(key->getPosition(), key->getHomePosition());
    }
    // Read after the tap but before time moves on, so the difference a second later is the whole
    // award of 3. The index must still be 1 then, since the delayed advance has already run and
    // continue may not add another.
    const int before = coins();
    advance(1);
    EXPECT_EQ(coins(), before + 3);
    EXPECT_EQ(index(), 1);
    finishPictureLoads();
    // Comparing the whole list of cached pictures, rather than looking up single paths, also
    // catches a picture that should have been evicted.
    EXPECT_EQ(cachedPictures(), sorted(s->getPicturePaths()));
}

TEST_F(Completion, ContinueWithinTheFirstTenthOfASecondAdvancesOnce) {
    solve();
    ASSERT_TRUE(s->getCompletionOverlay());
    ASSERT_TRUE(tapNode(overlayChild(s, GameScene::kContinueTag)));  // one frame after the overlay opened
    // The tenth of a second has not passed yet, so it is continue that made the advance. The
    // delayed one must then not fire as well, which the same check after a full second shows.
    EXPECT_EQ(index(), 1);
    EXPECT_EQ(s->getAnswer(), "ICECREAM");
    advance(1);
    EXPECT_EQ(index(), 1);
    // The starting balance of 50 plus the award of 3, paid once.
    EXPECT_EQ(coins(), 53);
    // The next solve advances once more.
    solve();
    // Whatever held back the second advance must not carry over to the following puzzle: here the
    // index goes from 1 to 2.
    advance(0.1);
    EXPECT_EQ(index(), 2);
}

TEST_F(Completion, VideoOfferDimsOnceAndPaysThirteenCoinsOneByOne) {
    solve();
    eng::Node* video = overlayChild(s, GameScene::kVideoTag);
    ASSERT_TRUE(video);
    ASSERT_TRUE(tapNode(video));
    // The tap changes the button's tag, so a lookup by kVideoTag would no longer find it. The test
    // goes on with the pointer it already holds.
    EXPECT_EQ(video->getTag(), GameScene::kUsedVideoTag);
    EXPECT_EQ(video->getOpacity(), 170);
    EXPECT_EQ(store().getIntegerForKey("reward-video-tag"), 2);
    EXPECT_EQ(store().getStringForKey("video_placement"), "10_MORE_COINS");
    EXPECT_EQ(callArgs("showRewardVideo"), (std::vector<std::vector<std::string>>{{"10_MORE_COINS"}}));
    EXPECT_TRUE(s->getCompletionOverlay());
    // The dimmed button asks for no second video.
    ASSERT_TRUE(tapNode(video));
    // The record was not emptied since the first tap, so a count of 1 covers both taps.
    EXPECT_EQ(callArgs("showRewardVideo").size(), 1u);
    EXPECT_TRUE(s->getCompletionOverlay());
    // Lets the delayed advance pass, then empties the record, so the haptic and advert checks
    // below cover only what follows the video.
    advance(0.2);
    host().takeCalls();

    // The watched video comes back as EVENT_10_COINS: 13 coins fly, the balance rises one at a time.
    const int before = coins();
    ZGame::getInstance()->sendCustomEvent("EVENT_10_COINS");
    EXPECT_EQ(s->getCompletionOverlay(), nullptr);
    // Starts with the balance right after the event and adds a value whenever a frame changes it.
    // Two coins landing in one frame would skip a number and fail the comparison.
    std::vector<int> seen{coins()};
    for (int f = 0; f < 90; ++f) {
        frames(1);
        if (coins() != seen.back()) seen.push_back(coins());
    }
    // The 13 are the puzzle's 3 coins and the video's 10. From a balance of 50 the list runs 50,
    // 51 and so on up to 63, which is 14 values with the starting one.
    std::vector<int> expected;
    for (int k = 0; k <= 13; ++k) expected.push_back(before + k);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(callArgs("hapticFeedback").size(), 13u);
    EXPECT_TRUE(callArgs("isAdCapped").empty()) << "the advance after the video requests no advert";
}

TEST_F(Completion, CappedVideoOffersNoButton) {
    // Has to be set before the solve, because the overlay that leaves out the button is built as a
    // result of it.
    host().setAnswer("isAdCapped", {"2", "10_MORE_COINS"}, 1);
    solve();
    ASSERT_TRUE(s->getCompletionOverlay());
    EXPECT_EQ(overlayChild(s, GameScene::kVideoTag), nullptr);
    EXPECT_EQ(s->getCompletionOverlay()->getChildrenCount(), 3u);  // continue, coin, award
}

// The event pays only while the overlay is open. Here the puzzle is unsolved, so neither the
// balance nor the index may move.
TEST_F(Completion, TenCoinEventOutsideTheOverlayIsIgnored) {
    ZGame::getInstance()->sendCustomEvent("EVENT_10_COINS");
    advance(1);
    EXPECT_EQ(coins(), 50);
    EXPECT_EQ(index(), 0);
}

TEST_F(Completion, RateAppPromptOpensOnTheAdvanceToSixteenOnly) {
    int opened = 0;
    PlayLinks::get().rateAppDialog = [&](eng::LayerColor*) -> ZDialog* {
        ++opened;
        return nullptr;
    };
    // The advance takes the index from 14 to 15, from 15 to 16 and from 16 to 17. The counter is
    // not reset between rounds, so the expected totals are 0, 1 and 1.
    for (int i : {14, 15, 16}) {
        s = openPuzzle(0);
        ZGame::getInstance()->setIndex(i);
        solve();
        advance(0.1);
        EXPECT_EQ(opened, i >= 15 ? 1 : 0) << i;
    }
    // The link is global and its lambda refers to the local counter, so it must not outlive this
    // test.
    PlayLinks::get().rateAppDialog = nullptr;
}

TEST_F(Completion, PicturesStillLoadingWhenThePuzzleIsSolvedLeaveNothingBehind) {
    s = openPuzzle(1);  // its loads are queued, none delivered yet
    const std::vector<std::string> old = s->getPicturePaths();
    ASSERT_EQ(old.size(), 4u);
    // Called directly, with no frame run in between, so that no queued picture can arrive before
    // the next puzzle is set up.
    s->showYouAreCorrect();
    s->next();  // solved and continued before any of them arrived
    ASSERT_EQ(s->getAnswer(), "AB");
    finishPictureLoads();
    for (const std::string& p : old)
        EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey(p), nullptr) << p;
    // A late picture must not land on the new puzzle either, so each texture's name is compared
    // with the new path at the same place.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(s->getPictures()[i]->getTexture());
        EXPECT_EQ(s->getPictures()[i]->getTexture()->getName(), s->getPicturePaths()[i]);
    }
}
