// Setting up a puzzle on the real screen: answer rows, the stored answer, the keys' letters, the picture
// loads and the preview.
#include <algorithm>
#include <map>

#include "engine/core/Director.h"
#include "engine/platform/Random.h"
#include "engine/resource/Texture.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/ShuffleGenerator.h"
#include "tests/play/PlayFixture.h"

namespace {

struct RowCase {
    int index;
    const char* answer;
    // Per slot: x, and which row (0 single, 1 upper, 2 lower).
    std::vector<std::pair<float, int>> slots;
};

std::string sortedLetters(const std::string& s) {
    std::string out = s;
    std::sort(out.begin(), out.end());
    return out;
}

std::string keyLetters(const GameScene& s) {
    std::string out;
    for (const auto& key : s.getKeys()) out += key->getLetter();
    return out;
}

// Whether every letter of `part` (with repeats) is among `all`.
bool containsLetters(std::string all, const std::string& part) {
    for (char c : part) {
        const auto at = all.find(c);
        if (at == std::string::npos) return false;
        all.erase(at, 1);
    }
    return true;
}

}  // namespace

class QuestionSetup : public PlayFixture {};

TEST_F(QuestionSetup, AnswerRowsAndStoredAnswer) {
    const RowCase cases[] = {
        {1, "ICECREAM", {{322, 1}, {400, 1}, {478, 1}, {244, 2}, {322, 2}, {400, 2}, {478, 2}, {556, 2}}},
        {2, "AB", {{322, 0}, {478, 0}}},  // the "^" keeps a gap at 400
        {3,
         "ABCDEFGHIJ",
         {{49, 0}, {127, 0}, {205, 0}, {283, 0}, {361, 0}, {439, 0}, {517, 0}, {595, 0}, {673, 0}, {751, 0}}},
        {4, "PIZZA", {{244, 0}, {322, 0}, {400, 0}, {478, 0}, {556, 0}}},  // lower case in the catalogue
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.answer);
        GameScene* s = openPuzzle(c.index);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getAnswer(), c.answer);
        const GameSceneLayout& l = s->getLayout();
        const float P = l.boardHeight;
        const float rowY[3] = {l.singleRowY * P, l.upperRowY * P, l.lowerRowY * P};
        ASSERT_EQ(s->getSlots().size(), c.slots.size());
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            const auto& slot = s->getSlots()[i];
            EXPECT_FLOAT_EQ(slot->getPositionX(), c.slots[i].first) << "slot " << i;
            EXPECT_FLOAT_EQ(slot->getPositionY(), rowY[c.slots[i].second]) << "slot " << i;
            EXPECT_EQ(slot->getName(), "");
            EXPECT_EQ(slot->getParent(), s->getBoard());
        }
        // Every answer letter is on a key, upper-cased.
        EXPECT_TRUE(containsLetters(keyLetters(*s), c.answer)) << keyLetters(*s);
    }
}

TEST_F(QuestionSetup, TenLetterRowStandsExactlyAboveTheKeys) {
    GameScene* s = openPuzzle(3);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->getSlots().size(), 10u);
    ASSERT_EQ(s->getKeys().size(), 20u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(s->getSlots()[i]->getPositionX(), s->getKeys()[i]->getPositionX());
        EXPECT_FLOAT_EQ(s->getSlots()[i]->getPositionX(), s->getKeys()[i + 10]->getPositionX());
        EXPECT_GT(s->getSlots()[i]->getPositionY(), s->getKeys()[i]->getPositionY());
    }
}

TEST_F(QuestionSetup, SixLetterAnswerGetsFourteenUniformFillers) {
    GameScene* s = openPuzzle(5);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->getAnswer(), "ORANGE");
    eng::Random::shared().seed(12345);
    std::map<char, int> fillers;
    const int rounds = 1300;
    for (int r = 0; r < rounds; ++r) {
        s->populateKeys();
        std::string letters = keyLetters(*s);
        ASSERT_EQ(letters.size(), 20u);
        ASSERT_TRUE(containsLetters(letters, "ORANGE")) << letters;
        for (char c : std::string("ORANGE")) letters.erase(letters.find(c), 1);
        for (char c : letters) ++fillers[c];
    }
    ASSERT_EQ(fillers.size(), 26u);
    // Chi-square over 26 letters (25 degrees of freedom); 52.6 is the 0.1 % tail.
    const double expected = rounds * 14.0 / 26.0;
    double chi2 = 0;
    for (const auto& [letter, count] : fillers) chi2 += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chi2, 52.6);
}

TEST_F(QuestionSetup, ShuffleRepeatsFromItsFixedSeedWhateverTheSharedGenerator) {
    GameScene* s = openPuzzle(8);  // 20 letters: no filler, the order is the shuffle alone
    ASSERT_TRUE(s);
    std::string orders[2];
    for (int run = 0; run < 2; ++run) {
        ShuffleGenerator::shared().restart();
        eng::Random::shared().seed(run == 0 ? 1u : 999u);
        s->populateKeys();
        orders[run] = keyLetters(*s);
    }
    EXPECT_EQ(orders[0], orders[1]);
    EXPECT_NE(orders[0], "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(sortedLetters(orders[0]), "ABCDEFGHIJKLMNOPQRST");
    s->populateKeys();  // the generator goes on: the next shuffle differs
    EXPECT_NE(keyLetters(*s), orders[0]);
}

TEST_F(QuestionSetup, TwentyOneLetterAnswerLosesOneLetterFromTheKeys) {
    GameScene* s = openPuzzle(6);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSlots().size(), 21u);
    const std::string letters = keyLetters(*s);
    ASSERT_EQ(letters.size(), 20u);
    // All distinct letters A..U: exactly one is missing from the keys.
    EXPECT_TRUE(containsLetters("ABCDEFGHIJKLMNOPQRSTU", letters)) << letters;
}

TEST_F(QuestionSetup, PicturesFillTheHoldersInRequestOrder) {
    GameScene* s = openPuzzle(0);
    ASSERT_TRUE(s);
    const std::string folder = builtImageFolder(0);
    if (folder.empty()) GTEST_SKIP() << "the built catalogue is missing";
    ASSERT_EQ(s->getPicturePaths().size(), 4u);
    std::vector<eng::Size> sizes;
    for (const auto& p : s->getPictures()) sizes.push_back(p->getContentSize());
    finishPictureLoads();
    for (int i = 0; i < 4; ++i) {
        const std::string path = "images/" + folder + "/" + std::to_string(i + 1) + ".webp";
        EXPECT_EQ(s->getPicturePaths()[i], path);
        ASSERT_TRUE(s->getPictures()[i]->getTexture());
        EXPECT_EQ(s->getPictures()[i]->getTexture()->getName(), path);
        // The picture is stretched over the holder.
        EXPECT_EQ(s->getPictures()[i]->getContentSize(), sizes[i]);
    }
    // Holders top-left, top-right, bottom-left, bottom-right.
    const auto& pic = s->getPictures();
    EXPECT_LT(pic[0]->getPositionX(), pic[1]->getPositionX());
    EXPECT_FLOAT_EQ(pic[0]->getPositionY(), pic[1]->getPositionY());
    EXPECT_GT(pic[0]->getPositionY(), pic[2]->getPositionY());

    // A fifth picture has no holder left: nothing changes.
    eng::Texture* before = pic[3]->getTexture();
    s->imageLoadingCallBack(pic[0]->getTexture());
    EXPECT_EQ(pic[3]->getTexture(), before);
}

TEST_F(QuestionSetup, PictureLoadsFinishingAfterTheScreenIsGoneTouchNothing) {
    GameScene* s = openPuzzle(1);
    ASSERT_TRUE(s);
    ASSERT_EQ(eng::TextureCache::getInstance()->pendingAsyncCount(), 4u);
    eng::Scene* scene = runningScene();
    s->removeFromParent();  // the screen is destroyed at once; its four loads are still queued
    frames(2);              // they are delivered now (under the sanitizers a touch would show)
    EXPECT_EQ(scene->getChildByName("z_layer"), nullptr);
    EXPECT_EQ(eng::TextureCache::getInstance()->pendingAsyncCount(), 0u);
}

TEST_F(QuestionSetup, PicturePreviewShowsAndHides) {
    GameScene* s = openPuzzle(0);
    ASSERT_TRUE(s);
    finishPictureLoads();
    takeSounds();
    ASSERT_TRUE(tapNode(s->getPictures()[1]));
    ASSERT_TRUE(s->getImagePreview());
    EXPECT_EQ(s->getImagePreview()->getTexture(), s->getPictures()[1]->getTexture());
    EXPECT_EQ(s->getImagePreview()->getParent(), s->getDialogHost());
    EXPECT_EQ(s->getDialogHost()->getOpacity(), 200);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});
    // A tap anywhere hides it, without reaching what lies under it.
    Key* key = s->getKeys()[0];
    ASSERT_TRUE(tapNode(key));
    EXPECT_EQ(s->getImagePreview(), nullptr);
    EXPECT_EQ(s->getDialogHost()->getOpacity(), 0);
    EXPECT_FALSE(key->isMoved());
    // The back key hides it too.
    ASSERT_TRUE(tapNode(s->getPictures()[0]));
    ASSERT_TRUE(s->getImagePreview());
    pressBack();
    EXPECT_EQ(s->getImagePreview(), nullptr);
}

TEST_F(QuestionSetup, TopBarButtonsSitLowerOnTallScreens) {
    for (const auto& [frame, type, drop] :
         {std::tuple{eng::Size(1080, 2340), 0, 35.f}, std::tuple{eng::Size(1080, 1920), 1, 0.f}}) {
        Options o = options();
        o.frame = frame;
        launch(o);
        GameScene* s = openPuzzle(0);
        ASSERT_TRUE(s);
        const float H = eng::Director::getInstance()->getVisibleSize().height;
        const float bar = type == 0 ? 170.f : 100.f;
        EXPECT_FLOAT_EQ(s->getLayout().topBarHeight, bar);
        eng::Node* back = s->getRootLayer()->getChildByTag(GameScene::kBackTag);
        ASSERT_TRUE(back);
        EXPECT_FLOAT_EQ(back->getPositionY(), H - bar / 2 - drop);
    }
}

TEST_F(QuestionSetup, PreviewOnTheDarkenedHostKeepsItsOwnLook) {
    GameScene* s = openPuzzle(0);
    ASSERT_TRUE(s);
    finishPictureLoads();
    ASSERT_TRUE(tapNode(s->getPictures()[0]));
    ASSERT_TRUE(s->getImagePreview());
    // The host's black at 200 darkens the screen behind, not the preview standing on it.
    EXPECT_EQ(s->getImagePreview()->getDisplayedOpacity(), 255);
    EXPECT_EQ(s->getImagePreview()->getDisplayedColor(), eng::Color3B::WHITE);
}
