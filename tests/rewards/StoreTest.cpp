// The coin store on the real puzzle screen: where its picture buys, what it leaves to the dialog base,
// what opens it, and the completion of a purchase.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/GameEvents.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/HintDialog.h"
#include "game/play/SolveDialog.h"
#include "game/rewards/StoreDialog.h"
#include "tests/rewards/RewardsFixture.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;

class StoreTest : public RewardsFixture {
protected:
    StoreDialog* open() {
        send("EVENT_SHOW_STORE_DIALOG");
        auto* d = top<StoreDialog>();
        EXPECT_TRUE(d && d->isShown());
        return d;
    }
    int coins() const { return ZGame::getInstance()->getCoins(); }
    eng::Node* coinsBar() const { return screen()->getRootLayer()->getChildByTag(GameScene::kCoinsTag); }
};

struct BuyPoint {
    float x, y;   // in the store picture, origin at its lower left corner
    int product;  // 0: nothing bought
};

}  // namespace

// The edges, exactly: the column's two ends belong to it; each row's range is open at both ends.
TEST(StoreRows, TheColumnIsClosedAndTheRowsOpen) {
    const BuyPoint points[] = {
        {580, 100, 1},    {730, 100, 1}, {579.9f, 100, 0}, {730.1f, 100, 0}, {655, 40, 0},  {655, 40.1f, 1},
        {655, 189.9f, 1}, {655, 190, 0}, {655, 200, 0},    {655, 210, 0},    {655, 211, 2}, {655, 329, 2},
        {655, 340, 0},    {655, 351, 3}, {655, 469, 3},    {655, 480, 0},    {655, 491, 4}, {655, 609, 4},
        {655, 620, 0},    {655, 631, 5}, {655, 749, 5},    {655, 750, 0},
    };
    for (const BuyPoint& p : points) {
        EXPECT_EQ(StoreDialog::productAt({p.x, p.y}), p.product) << p.x << ", " << p.y;
    }
}

// Taps on the screen, on the picture as drawn on two screen types (the dialog's scale differs).
TEST_F(StoreTest, ATapOnABuyButtonAsksTheHostForItsPackAndTheStoreStaysOpen) {
    const BuyPoint taps[] = {
        {655, 115, 1}, {582, 115, 1}, {728, 115, 1}, {655, 270, 2}, {655, 410, 3}, {655, 550, 4},
        {655, 690, 5}, {655, 200, 0}, {655, 760, 0}, {655, 20, 0},  // between and beyond the rows
        {300, 410, 0}, {560, 410, 0},                               // on the picture, left of the column
    };
    for (eng::Size frame : {eng::Size(1080, 1920), eng::Size(1536, 2048)}) {
        SCOPED_TRACE(frame.width);
        Options o = options();
        o.frame = frame;
        launch(o);
        openScreen();
        StoreDialog* d = open();
        ASSERT_TRUE(d);
        takeSounds();
        for (const BuyPoint& p : taps) {
            SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
            tapAt(d->getStorePicture(), {p.x, p.y});
            EXPECT_EQ(callArgs("startPurchase"), p.product ? Calls{{std::to_string(p.product)}} : Calls{});
            EXPECT_EQ(takeSounds(),
                      p.product ? std::vector<std::string>{"sounds/Click.mp3"} : std::vector<std::string>{});
            host().takeCalls();
            EXPECT_EQ(top<StoreDialog>(), d);
            EXPECT_TRUE(d->isShown());
        }
    }
}

TEST_F(StoreTest, TwoTapsOnARowSendTwoRequests) {
    StoreDialog* d = open();
    ASSERT_TRUE(d);
    tapAt(d->getStorePicture(), {655, 550});
    tapAt(d->getStorePicture(), {655, 550});
    EXPECT_EQ(callArgs("startPurchase"), (Calls{{"4"}, {"4"}}));
}

// Outside the picture the store claims nothing: the dialog base takes the touch, so the close button
// works and nothing beneath the dialog reacts.
TEST_F(StoreTest, TouchesOutsideThePictureGoToTheDialogBase) {
    StoreDialog* d = open();
    ASSERT_TRUE(d);
    ASSERT_TRUE(tapNode(coinsBar()));  // beneath the dialog: would open another store
    EXPECT_EQ(top<StoreDialog>(), d);
    EXPECT_TRUE(callArgs("startPurchase").empty());

    ASSERT_TRUE(tapNode(d->getPanel()->getChildByTag(StoreDialog::kCloseTag)));
    EXPECT_FALSE(d->isShown());
    advance(0.3);
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(coins(), 50);
}

TEST_F(StoreTest, ACompletedPurchaseClosesTheStoreAndCreditsWithThePurchaseSound) {
    struct Completion {
        int product;
        bool storeOpen;
        int coins;
    };
    const Completion cases[] = {{3, true, 750}, {6, true, 500}, {1, false, 100}, {5, false, 15000}};
    for (const Completion& c : cases) {
        SCOPED_TRACE(std::to_string(c.product) + (c.storeOpen ? " with the store open" : " with no store"));
        StoreDialog* d = c.storeOpen ? open() : nullptr;
        takeSounds();
        const int before = coins();
        handleIAPComplete(c.product);
        EXPECT_EQ(coins() - before, c.coins);
        std::string label = " ";  // built in place: GCC 12 warns (wrongly) on " " + a temporary
        label += std::to_string(coins());
        EXPECT_EQ(screen()->getCoinLabel()->getString(), label);
        const std::vector<std::string> sounds = takeSounds();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sounds/BuyItem.mp3"), sounds.end());
        if (d) {
            EXPECT_FALSE(d->isShown());
        }
        advance(0.3);
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_TRUE(ZGame::getInstance()->isPurchasedUser());
    }
}

// A balance at the top of the int range stays there instead of wrapping negative.
TEST_F(StoreTest, APurchaseOnAFullBalanceSaturates) {
    ZGame::getInstance()->setCoins(INT32_MAX - 50, false);
    handleIAPComplete(2);
    EXPECT_EQ(coins(), INT32_MAX);
}

TEST_F(StoreTest, TheCoinsBarAndAShortHintOpenTheStore) {
    ASSERT_TRUE(tapNode(coinsBar()));
    advance(0.3);
    ASSERT_TRUE(top<StoreDialog>());
    EXPECT_TRUE(top<StoreDialog>()->isShown());
    pressBack();
    advance(0.3);
    ASSERT_EQ(topDialog(), nullptr);

    // Quick solve with 29 coins: the hint dialog closes and the store opens 0.5 s later.
    ZGame::getInstance()->setCoins(29, false);
    ASSERT_TRUE(tapNode(screen()->getBoard()->getChildByTag(GameScene::kSolveTag)));
    advance(0.3);
    auto* hint = top<SolveDialog>();
    ASSERT_TRUE(hint);
    ASSERT_TRUE(tapNode(hint->getPanel()->getChildByTag(HintDialog::kCoinsTag)));
    advance(0.45);
    EXPECT_EQ(top<StoreDialog>(), nullptr);
    advance(0.1);
    ASSERT_TRUE(top<StoreDialog>());
    EXPECT_EQ(coins(), 29);
}

// The store's picture (9 MB of pixels) is held only while a store is open: decoded as it pops in, sold
// from once it has landed, and dropped from the cache when the store goes, also when it goes before the
// picture has landed.
TEST_F(StoreTest, ItsPictureIsHeldOnlyWhileAStoreIsOpen) {
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    EXPECT_EQ(textures->getTextureForKey(StoreDialog::kPicture), nullptr) << "cached before any store opened";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        StoreDialog* d = open();
        ASSERT_TRUE(d);
        advance(0.1);  // halfway through the pop-in
        ASSERT_NE(textures->getTextureForKey(StoreDialog::kPicture), nullptr);
        EXPECT_EQ(d->getStorePicture()->getTexture(), textures->getTextureForKey(StoreDialog::kPicture));
        tapAt(d->getStorePicture(), {655, 115});
        EXPECT_EQ(callArgs("startPurchase"), Calls{{"1"}});
        host().takeCalls();
        ASSERT_TRUE(tapNode(d->getPanel()->getChildByTag(ZDialog::kCloseTag)));
        advance(0.5);
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_EQ(textures->getTextureForKey(StoreDialog::kPicture), nullptr);
    }
    // Closed on the frame it opened, before its picture was decoded.
    ASSERT_TRUE(open());
    send(events::kHideStoreDialog);
    advance(0.5);
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(textures->getTextureForKey(StoreDialog::kPicture), nullptr);
    // A store opened over one still waiting for the picture replaces it and shows the picture.
    ASSERT_TRUE(open());
    StoreDialog* second = open();
    ASSERT_TRUE(second);
    advance(0.3);
    EXPECT_EQ(top<StoreDialog>(), second);
    EXPECT_NE(second->getStorePicture()->getTexture(), nullptr);
    EXPECT_NE(textures->getTextureForKey(StoreDialog::kPicture), nullptr);
}

// With a window's renderer, the picture goes up to it a share a frame before it is shown, still within
// the pop-in: no frame makes the renderer's whole copy.
TEST_F(StoreTest, ItsPictureIsHandedToTheRenderersCopyAShareAFrameBeforeItShows) {
    eng::OffscreenRenderer window(108, 192);
    eng::Director::getInstance()->setRenderer(&window.renderer());
    ZGame::getInstance()->sendCustomEvent("EVENT_SHOW_STORE_DIALOG");
    auto* d = top<StoreDialog>();
    ASSERT_TRUE(d);
    int landedAt = 0, shownAt = 0;
    const int popIn = static_cast<int>(std::lround((ZDialog::kPopGrowTime + ZDialog::kPopSettleTime) * 60));
    for (int frame = 1; frame <= popIn && !shownAt; ++frame) {
        frames(1);
        if (!landedAt && eng::TextureCache::getInstance()->getTextureForKey(StoreDialog::kPicture))
            landedAt = frame;
        if (d->getStorePicture()->getTexture()) shownAt = frame;
    }
    eng::Director::getInstance()->setRenderer(nullptr);
    ASSERT_GT(landedAt, 0) << "the picture did not land within the pop-in";
    ASSERT_GT(shownAt, 0) << "the picture did not show within the pop-in";
    // 1480 × 1580 × 4 bytes at 2 MiB a frame, its texture made on a frame of its own.
    EXPECT_GE(shownAt - landedAt, 4);
    EXPECT_EQ(d->getStorePicture()->getTexture(),
              eng::TextureCache::getInstance()->getTextureForKey(StoreDialog::kPicture));
    advance(0.3);
    tapAt(d->getStorePicture(), {655, 115});
    EXPECT_EQ(callArgs("startPurchase"), Calls{{"1"}});
}
