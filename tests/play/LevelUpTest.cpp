// The level-up screen and the bonus roll on the real puzzle screen, over the real catalogue: where the
// selector stops and what it pays, how it steps and slows, the roll again, continue, and what may come
// in between (taps on the board, a dialog, leaving the screen).
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Random.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/ImageButton.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/GameEvents.h"
#include "game/core/ZGame.h"
#include "game/framework/FrameworkLinks.h"
#include "game/framework/ZDialog.h"
#include "game/framework/ZLabel.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/PlayLinks.h"
#include "tests/play/PlayFixture.h"

namespace {

// The step colours, by step number mod 4.
const eng::Color3B kStepColours[4] = {{55, 104, 230}, {255, 238, 53}, {255, 45, 45}, {51, 223, 59}};

// The cell the selector stands on after n steps: it bounces first → fourth → first …
int landingCell(int n) {
    static const int cells[6] = {0, 1, 2, 3, 2, 1};
    return cells[n % 6];
}

// A seed of the shared generator whose next draw in [33, 36] is n.
uint32_t seedDrawing(int n) {
    for (uint32_t s = 1;; ++s) {
        eng::Random::shared().seed(s);
        if (eng::Random::shared().between(33, 36) == n) return s;
    }
}

eng::Vec2 centreOf(const eng::Rect& r) {
    return {r.getMidX(), r.getMidY()};
}

ZLabel* labelIn(eng::Node* parent) {
    for (eng::Node* c : parent->getChildren()) {
        if (auto* l = dynamic_cast<ZLabel*>(c)) return l;
    }
    return nullptr;
}

}  // namespace

class LevelUp : public PlayFixture {
protected:
    bool useFixtureCatalogue() const override { return false; }
    void SetUp() override {
        PlayFixture::SetUp();
        if (builtImageFolder(21).empty()) GTEST_SKIP() << "the built catalogue is missing";
    }
    void TearDown() override {
        PlayLinks::get() = PlayLinks();
        FrameworkLinks::get().storeDialog = nullptr;
        PlayFixture::TearDown();
    }

    // Solves the puzzle with this index; the level-up screen is expected to take over.
    void solveLevelUp(int index) {
        s = openPuzzle(index);
        ASSERT_TRUE(s);
        finishPictureLoads();
        solve();
        ASSERT_TRUE(s->getLevelUpLayer()) << "index " << index;
        advance(1);  // the screen's pop-ins
    }
    eng::Node* named(const char* name) const {
        return findNode([name](eng::Node* n) { return n->getName() == name && isShown(n); });
    }
    ZLabel* text(const std::string& t) const {
        return dynamic_cast<ZLabel*>(findNode([&t](eng::Node* n) {
            auto* l = dynamic_cast<ZLabel*>(n);
            return l && l->getString() == t && isShown(n);
        }));
    }
    int coins() const { return ZGame::getInstance()->getCoins(); }
    // Taps get rewards (or roll again's event) with the draw fixed to n steps, then runs to the award.
    void rollTo(int n) {
        eng::Random::shared().seed(seedDrawing(n));
        ASSERT_TRUE(tapNode(named(GameScene::kGetRewardsName)));
        ASSERT_EQ(s->getRollPrize(), GameScene::rollPrizeFor(n));
        advance(GameScene::rollDuration(n) + 0.05);
        ASSERT_TRUE(named(GameScene::kContinueName));
    }
    // The four cells of the roll's rectangle, left to right.
    std::vector<eng::Node*> cells() const {
        std::vector<eng::Node*> out;
        for (eng::Node* c : s->getRollSelector()->getParent()->getChildren()) {
            if (dynamic_cast<eng::Layer*>(c)) out.push_back(c);
        }
        return out;
    }
    GameScene* s = nullptr;
};

TEST_F(LevelUp, ScreenShowsTheNewLevelAfterEveryTenthPuzzleFromTheEleventh) {
    const struct {
        int solved;
        const char* level;
    } cases[] = {{10, "1"}, {20, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.solved);
        s = openPuzzle(c.solved);
        finishPictureLoads();
        solve();
        ASSERT_TRUE(s->getLevelUpLayer());
        EXPECT_EQ(s->getCompletionOverlay(), nullptr);
        EXPECT_EQ(ZGame::getInstance()->getIndex(), c.solved + 1);
        EXPECT_EQ(store().getIntegerForKey("pos"), c.solved + 1);
        EXPECT_FALSE(isShown(s->getBoard()));
        EXPECT_EQ(callArgs("hapticFeedback").back(), std::vector<std::string>{"3"});
        EXPECT_EQ(s->getPendingCoins(), 0);
        EXPECT_EQ(s->getRollPrize(), 0);

        // The number on the bar comes 0.4 s after the screen.
        eng::Node* bar = findNode([](eng::Node* n) {
            auto* sp = dynamic_cast<eng::Sprite*>(n);
            return sp && sp->getImageName() == "lvl_up_bar.png";
        });
        ASSERT_TRUE(bar);
        ZLabel* number = labelIn(bar);
        ASSERT_TRUE(number);
        EXPECT_EQ(number->getString(), c.level);
        EXPECT_FALSE(number->isVisible());
        advance(0.35);
        EXPECT_FALSE(number->isVisible());
        advance(0.1);
        EXPECT_TRUE(number->isVisible());
        advance(1);
        EXPECT_TRUE(text("Level Up!"));
        EXPECT_FLOAT_EQ(bar->getScale(), 1.0f);
        ASSERT_TRUE(named(GameScene::kGetRewardsName));
        EXPECT_TRUE(findNode([](eng::Node* n) {
            auto* p = dynamic_cast<eng::ParticleSystem*>(n);
            return p && p->getFileName() == "particles/Level Up Confetti.plist";
        }));
    }
}

// For n = 33 … 36: the selector's real path, frame by frame, against the cells' positions.
TEST_F(LevelUp, SelectorBouncesSlowsDownAndStopsOnTheCellOfThePrize) {
    const struct { int steps, prize; } cases[] = {{33, 20}, {34, 15}, {35, 10}, {36, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        solveLevelUp(10);
        if (HasFatalFailure()) return;
        const int before = coins();
        eng::Random::shared().seed(seedDrawing(c.steps));
        ASSERT_TRUE(tapNode(named(GameScene::kGetRewardsName)));
        EXPECT_EQ(s->getRollPrize(), c.prize);
        EXPECT_EQ(named(GameScene::kGetRewardsName), nullptr) << "no button while the roll runs";
        eng::Sprite* selector = s->getRollSelector();
        ASSERT_TRUE(selector);
        const std::vector<eng::Node*> cell = cells();
        ASSERT_EQ(cell.size(), 4u);
        const float width = cell[1]->getPositionX() - cell[0]->getPositionX();
        EXPECT_FLOAT_EQ(selector->getPositionX(), cell[0]->getPositionX() - width)
            << "starts left of the first";

        // Each arrival on a cell: which cell, in which frame, in which colour.
        std::vector<int> visited, arrivalFrame;
        std::vector<eng::Color3B> colour;
        int awardFrame = -1;
        const int lastFrame = static_cast<int>(std::ceil(GameScene::rollDuration(c.steps) * 60)) + 3;
        for (int f = 1; f <= lastFrame; ++f) {
            frames(1);
            if (awardFrame < 0) {
                const auto sounds = takeSounds();
                if (std::find(sounds.begin(), sounds.end(), "sounds/award_sound.mp3") != sounds.end())
                    awardFrame = f;
            }
            for (int i = 0; i < 4; ++i) {
                const float x = cell[static_cast<std::size_t>(i)]->getPositionX();
                // Every step goes to a neighbour, so a new cell is a new arrival.
                if (std::fabs(selector->getPositionX() - x) > 0.5f ||
                    (!visited.empty() && visited.back() == i))
                    continue;
                visited.push_back(i);
                arrivalFrame.push_back(f);
                colour.push_back(selector->getColor());
            }
        }
        // The lead-in onto the first cell, then n steps, stopping on the cell of the prize.
        ASSERT_EQ(visited.size(), static_cast<std::size_t>(c.steps + 1));
        EXPECT_EQ(visited.front(), 0);
        EXPECT_EQ(visited.back(), landingCell(c.steps));
        for (int k = 0; k < c.steps; ++k) {
            const bool right = (k / 3) % 2 == 0;
            EXPECT_EQ(visited[static_cast<std::size_t>(k + 1)] - visited[static_cast<std::size_t>(k)],
                      right ? 1 : -1)
                << "step " << k;
            EXPECT_EQ(colour[static_cast<std::size_t>(k + 1)], kStepColours[k % 4]) << "step " << k;
        }
        // Eased: quick steps at first, slow ones at the end, never quicker than the one before.
        std::vector<int> gaps;
        for (std::size_t k = 1; k < arrivalFrame.size(); ++k)
            gaps.push_back(arrivalFrame[k] - arrivalFrame[k - 1]);
        EXPECT_LE(gaps.front(), 5);
        EXPECT_GE(gaps.back(), 8);
        for (std::size_t k = 1; k < gaps.size(); ++k) EXPECT_GE(gaps[k], gaps[k - 1] - 1) << "step " << k;
        // The award comes when the selector stops, D = 1.3 + 0.09 n seconds after the tap.
        EXPECT_NEAR(awardFrame, (1.3 + 0.09 * c.steps) * 60, 1);
        EXPECT_NEAR(arrivalFrame.back(), awardFrame, 1);

        // The prize is the value shown under the selector, and it flies into the balance coin by coin.
        ZLabel* value = labelIn(cell[static_cast<std::size_t>(landingCell(c.steps))]);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->getString(), std::to_string(c.prize));
        advance(0.05 * c.prize + 0.5);
        EXPECT_EQ(coins(), before + c.prize);
        EXPECT_EQ(s->getRollPrize(), c.prize) << "kept until continue";
    }
}

TEST_F(LevelUp, EachPrizeComesAQuarterOfTheTime) {
    solveLevelUp(10);
    std::map<int, int> count;
    for (int r = 0; r < 4000; ++r) {
        s->roll();
        ++count[s->getRollPrize()];
        if (r % 250 == 0) frames(1);  // lets the removed rolls go
    }
    ASSERT_EQ(count.size(), 4u);
    for (int prize : {5, 10, 15, 20}) {
        EXPECT_GE(count[prize], 880) << prize;
        EXPECT_LE(count[prize], 1120) << prize;
    }
}

TEST_F(LevelUp, AwardFliesFromTheSelectorAndOffersOneRollAgain) {
    solveLevelUp(10);
    const int before = coins();
    rollTo(33);
    if (HasFatalFailure()) return;
    // The coins start just above the selector, the slot confetti with the first.
    const eng::Sprite* selector = s->getRollSelector();
    const eng::Vec2 start =
        selector->getParent()->convertToWorldSpace(selector->getPosition()) + eng::Vec2(0, 15);
    eng::Node* root = s->getRootLayer();
    const auto flying = findNodes([root](eng::Node* n) {
        auto* sp = dynamic_cast<eng::Sprite*>(n);
        return sp && sp->getParent() == root && sp->getImageName() == "roll_coin.png";
    });
    ASSERT_EQ(flying.size(), 20u);
    // The last coin waits 0.95 s before it flies.
    const eng::Vec2 last = root->convertToWorldSpace(flying.back()->getPosition());
    EXPECT_NEAR(last.x, start.x, 0.01);
    EXPECT_NEAR(last.y, start.y, 0.01);
    EXPECT_TRUE(findNode([](eng::Node* n) {
        auto* p = dynamic_cast<eng::ParticleSystem*>(n);
        return p && p->getFileName() == "particles/Slot Select Confetti.plist";
    }));
    advance(1);
    ASSERT_TRUE(text("Roll Again?"));
    eng::Node* watch = named(GameScene::kRollAgainName);
    eng::Node* cont = named(GameScene::kContinueName);
    ASSERT_TRUE(watch && cont);
    const eng::Rect contBox = worldBox(cont);
    EXPECT_TRUE(findNode([](eng::Node* n) {
        auto* p = dynamic_cast<eng::ParticleSystem*>(n);
        return p && p->getFileName() == "particles/Watch Ad Sparkle.plist";
    }));

    host().takeCalls();
    ASSERT_TRUE(tapNode(watch));
    EXPECT_EQ(store().getIntegerForKey("reward-video-tag"), 5);
    EXPECT_EQ(callArgs("showRewardVideo"), (std::vector<std::vector<std::string>>{{"ROLL_AGAIN"}}));
    EXPECT_TRUE(host().callsOf("isAdCapped").empty()) << "no cap is asked for the roll again";

    // The host reports the video watched: a second, independent roll on the same layer.
    eng::Node* layer = s->getLevelUpLayer();
    eng::Random::shared().seed(seedDrawing(36));
    handleVideoCompleted();
    EXPECT_TRUE(s->isRollAgainUsed());
    EXPECT_EQ(s->getLevelUpLayer(), layer);
    EXPECT_EQ(s->getRollPrize(), 5);
    EXPECT_FALSE(named(GameScene::kContinueName)) << "the award's buttons go with the new roll";
    advance(GameScene::rollDuration(36) + 1.5);
    EXPECT_EQ(coins(), before + 20 + 5);
    ASSERT_TRUE(named(GameScene::kContinueName));
    EXPECT_EQ(worldBox(named(GameScene::kContinueName)), contBox);
    EXPECT_FALSE(text("Roll Again?"));
    EXPECT_FALSE(named(GameScene::kRollAgainName));
    EXPECT_FALSE(findNode([](eng::Node* n) {
        auto* p = dynamic_cast<eng::ParticleSystem*>(n);
        return p && p->getFileName() == "particles/Watch Ad Sparkle.plist";
    }));

    // A repeated report rolls nothing more.
    ZGame::getInstance()->sendCustomEvent("EVENT_ROLL_AGAIN");
    EXPECT_TRUE(named(GameScene::kContinueName));
    EXPECT_EQ(s->getRollPrize(), 5);
}

TEST_F(LevelUp, ContinueBringsTheBoardBackWithTheNextPuzzleAndNoOverlayCoins) {
    solveLevelUp(20);
    const int before = coins();
    rollTo(35);
    if (HasFatalFailure()) return;
    advance(1.5);
    // The roll-again video is asked for but never comes back: continue still works.
    ASSERT_TRUE(tapNode(named(GameScene::kRollAgainName)));
    advance(1);
    host().takeCalls();
    ASSERT_TRUE(tapNode(named(GameScene::kContinueName)));
    EXPECT_EQ(s->getLevelUpLayer(), nullptr);
    EXPECT_TRUE(isShown(s->getBoard()));
    EXPECT_EQ(s->getRollPrize(), 0);
    EXPECT_EQ(ZGame::getInstance()->getIndex(), 21) << "the advance ran once, before the level-up screen";
    std::string word = ZGame::getInstance()->getWord(21);
    std::string expected;
    for (char ch : word)
        if (ch != ' ' && ch != '^')
            expected += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(s->getAnswer(), expected);
    for (const auto& key : s->getKeys()) EXPECT_FALSE(key->isMoved());
    EXPECT_EQ(s->getPicturePaths().size(), 4u);
    // The next puzzle asks for its full-screen advert as after any puzzle.
    EXPECT_EQ(callArgs("isAdCapped"), (std::vector<std::vector<std::string>>{{"1", "PUZZLE_COMPLETE"}}));
    advance(2);
    EXPECT_EQ(coins(), before + 10) << "the level-up road pays only the roll";

    // The board takes taps again.
    Key* key = s->getKeys()[0];
    ASSERT_TRUE(tapNode(key));
    advance(Key::kFlightTime);
    EXPECT_TRUE(key->isMoved());
}

TEST_F(LevelUp, PuzzleScreenIgnoresItsOwnButtonsAndStrayEventsMeanwhile) {
    std::vector<std::string> opened;
    PlayLinks::get().homeScene = [] { return eng::Scene::create(); };
    PlayLinks::get().openSideMenu = [&opened](eng::Layer*) { opened.push_back("side menu"); };
    FrameworkLinks::get().storeDialog = [&opened](eng::LayerColor*) -> ZDialog* {
        opened.push_back("store");
        return nullptr;
    };
    // Before any level-up, a roll-again report finds nothing to roll.
    s = openPuzzle(10);
    ZGame::getInstance()->sendCustomEvent("EVENT_ROLL_AGAIN");
    EXPECT_FALSE(s->isRollAgainUsed());
    advance(0.5);  // the home screen is prepared
    finishPictureLoads();
    solve();
    ASSERT_TRUE(s->getLevelUpLayer());
    advance(1);
    eng::Scene* running = runningScene();

    for (int tag : {GameScene::kBackTag, GameScene::kCoinsTag, GameScene::kMenuTag}) {
        eng::Node* b = s->getRootLayer()->getChildByTag(tag);
        ASSERT_TRUE(b);
        ASSERT_TRUE(tapNode(b)) << tag;
    }
    // Where the keys are (hidden with the board), away from the level-up screen's own button.
    const eng::Rect get = worldBox(named(GameScene::kGetRewardsName));
    std::vector<bool> moved;
    for (const auto& key : s->getKeys()) {
        moved.push_back(key->isMoved());
        const eng::Rect box = worldBox(key);
        if (box.getMaxY() < get.getMinY() || box.getMinY() > get.getMaxY()) tap(centreOf(box));
    }
    advance(0.5);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(runningScene(), running);
    for (std::size_t k = 0; k < moved.size(); ++k) EXPECT_EQ(s->getKeys()[k]->isMoved(), moved[k]) << k;
    // A report of a video other than the roll's, and a stray answer check, change nothing.
    ZGame::getInstance()->sendCustomEvent("EVENT_ROLL_AGAIN");
    ZGame::getInstance()->sendCustomEvent(events::kCheckKeyStatus);
    EXPECT_FALSE(s->isRollAgainUsed());
    EXPECT_EQ(ZGame::getInstance()->getIndex(), 11);
    EXPECT_TRUE(named(GameScene::kGetRewardsName));
}

TEST_F(LevelUp, DialogOverTheRollKeepsItsState) {
    solveLevelUp(10);
    const int before = coins();
    eng::Random::shared().seed(seedDrawing(34));
    ASSERT_TRUE(tapNode(named(GameScene::kGetRewardsName)));
    advance(1);
    ZDialog* dialog = PlayLinks::get().exposeDialog(s->getDialogHost());
    ASSERT_TRUE(dialog);
    dialog->show();
    advance(GameScene::rollDuration(34));
    // The award came under the dialog; its buttons cannot be reached through it.
    eng::Node* cont = findNode([](eng::Node* n) { return n->getName() == GameScene::kContinueName; });
    ASSERT_TRUE(cont);
    tap(centreOf(worldBox(cont)));
    EXPECT_TRUE(s->getLevelUpLayer());
    advance(1);
    EXPECT_EQ(coins(), before + 15);
    pressBack();  // closes the dialog
    advance(0.5);
    EXPECT_EQ(s->getDialogHost()->getChildrenCount(), 0u);
    EXPECT_EQ(s->getRollPrize(), 15);
    ASSERT_TRUE(tapNode(named(GameScene::kContinueName)));
    EXPECT_EQ(s->getLevelUpLayer(), nullptr);
    EXPECT_EQ(coins(), before + 15);
}

TEST_F(LevelUp, LeavingWhileTheAwardFliesStillPaysIt) {
    PlayLinks::get().homeScene = [] { return eng::Scene::create(); };
    solveLevelUp(10);
    const int before = coins();
    eng::Random::shared().seed(seedDrawing(33));
    ASSERT_TRUE(tapNode(named(GameScene::kGetRewardsName)));
    advance(GameScene::rollDuration(33) + 0.1);  // the first coins are still in the air
    ASSERT_LT(coins(), before + 20);
    pressBack();
    advance(1);
    EXPECT_NE(screen(), s);
    EXPECT_EQ(coins(), before + 20);
}

TEST_F(LevelUp, KeysWaitUnderTheRollAndEnterIsTheAwardsContinue) {
    solveLevelUp(10);
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    const auto press = [d](eng::KeyCode k) {
        d->dispatchKeyPressed(k);
        d->dispatchKeyReleased(k);
    };
    press(eng::KeyCode::Enter);  // no award yet: nothing to continue
    EXPECT_TRUE(s->getLevelUpLayer());
    eng::Random::shared().seed(seedDrawing(34));
    ASSERT_TRUE(tapNode(named(GameScene::kGetRewardsName)));
    const int moved = static_cast<int>(
        std::count_if(s->getKeys().begin(), s->getKeys().end(), [](const auto& k) { return k->isMoved(); }));
    press(eng::keyCodeForLetter('A'));
    press(eng::KeyCode::Backspace);
    press(eng::keyCodeForDigit('1'));
    press(eng::KeyCode::Enter);
    EXPECT_EQ(
        std::count_if(s->getKeys().begin(), s->getKeys().end(), [](const auto& k) { return k->isMoved(); }),
        moved);
    EXPECT_EQ(s->getDialogHost()->getChildrenCount(), 0u);
    EXPECT_TRUE(s->getLevelUpLayer());
    advance(GameScene::rollDuration(34) + 1);
    press(eng::KeyCode::Enter);
    EXPECT_EQ(s->getLevelUpLayer(), nullptr);
    EXPECT_EQ(ZGame::getInstance()->getIndex(), 11);
}

// The roll's picture is held only from the start of a puzzle that ends in a level-up to the level-up's
// end: a puzzle that ends in the overlay does not ask for it, and continue gives it back.
TEST_F(LevelUp, TheRollsPictureIsHeldOnlyForTheLevelUpsPuzzleAndTheLevelUp) {
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    s = openPuzzle(19);
    finishPictureLoads();
    EXPECT_EQ(textures->getTextureForKey("roll_rect.png"), nullptr) << "asked for without a level-up";
    s = openPuzzle(20);
    finishPictureLoads();
    EXPECT_NE(textures->getTextureForKey("roll_rect.png"), nullptr) << "not asked for by its puzzle";
    solve();
    ASSERT_TRUE(s->getLevelUpLayer());
    advance(1);
    rollTo(34);
    if (HasFatalFailure()) return;
    advance(1.5);
    ASSERT_TRUE(tapNode(named(GameScene::kContinueName)));
    EXPECT_EQ(s->getLevelUpLayer(), nullptr);
    EXPECT_EQ(textures->getTextureForKey("roll_rect.png"), nullptr);
}
