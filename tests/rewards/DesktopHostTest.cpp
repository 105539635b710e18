// The desktop's simulated host under the rewards dialogs: its purchase overlay over the open store and
// its rating page after the rate prompt.
#include <string>

#include "app/desktop/DesktopHost.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "game/core/ZGame.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/PlayLinks.h"
#include "game/rewards/RateAppDialog.h"
#include "game/rewards/StoreDialog.h"
#include "tests/rewards/RewardsFixture.h"

namespace {

class DesktopRewardsTest : public RewardsFixture {
protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        if (IsSkipped()) return;
        desktop = std::make_unique<DesktopHost>();
        host().setForward(desktop.get());  // recorded, then shown as the window would show it
    }
    void TearDown() override {
        host().setForward(nullptr);
        desktop.reset();
        RewardsFixture::TearDown();
    }
    eng::Node* overlay() const { return runningScene()->getChildByName("desktop_overlay"); }
    // The overlay's title and text.
    std::string overlayText() const {
        std::string text;
        for (eng::Node* child : overlay()->getChildren()) {
            if (auto* l = dynamic_cast<eng::Label*>(child)) text += l->getString() + "|";
        }
        return text;
    }
    // Taps an overlay button and runs the frame that delivers its callback.
    void press(int index) {
        ASSERT_TRUE(overlay());
        ASSERT_TRUE(tapNode(overlay()->getChildByName("desktop_overlay_button_" + std::to_string(index))));
        frames(1);
    }
    std::unique_ptr<DesktopHost> desktop;
};

}  // namespace

TEST_F(DesktopRewardsTest, ThePurchaseOverlayBuysFromTheOpenStoreOrLeavesItOpen) {
    ZGame* game = ZGame::getInstance();
    send("EVENT_SHOW_STORE_DIALOG");
    auto* store = top<StoreDialog>();
    ASSERT_TRUE(store);

    // Cancelled, by its button or by the back key: no completion, the store stays as it was.
    for (bool backKey : {false, true}) {
        tapAt(store->getStorePicture(), {655, 270});
        ASSERT_TRUE(overlay());
        EXPECT_EQ(overlayText(), "Coin store|Buy 250 coins (pack 2)? Nothing is charged.|Buy|Cancel|");
        if (backKey) {
            pressBack();
            frames(1);
        } else {
            press(1);
        }
        EXPECT_FALSE(overlay());
        EXPECT_EQ(top<StoreDialog>(), store);
        EXPECT_TRUE(store->isShown());
        EXPECT_EQ(game->getCoins(), 50);
    }

    // While the overlay is up, the store beneath takes no tap.
    tapAt(store->getStorePicture(), {655, 270});
    host().takeCalls();
    tapAt(store->getStorePicture(), {655, 690});
    EXPECT_TRUE(callArgs("startPurchase").empty());
    press(0);  // Buy
    EXPECT_EQ(game->getCoins(), 300);
    EXPECT_FALSE(game->isAd());
    EXPECT_FALSE(store->isShown());
    advance(0.3);
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(DesktopRewardsTest, TheFifthStarOpensTheRatingPageAsThePromptCloses) {
    ZDialog* prompt = PlayLinks::get().rateAppDialog(screen()->getDialogHost());
    ASSERT_TRUE(prompt);
    prompt->show();
    advance(0.3);
    ASSERT_TRUE(tapNode(prompt->getPanel()->getChildByName("5")));
    EXPECT_FALSE(overlay());
    advance(0.3);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlayText().rfind("Rate the app|", 0), 0u);
    press(0);
    EXPECT_FALSE(overlay());
    advance(0.3);
    EXPECT_EQ(topDialog(), nullptr);
}
