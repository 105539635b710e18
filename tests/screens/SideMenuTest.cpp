// The side menu over the puzzle screen: opening from the menu button, the slide, the ways to close it, its
// items, the data settings row after the consent prompt, and dialogs opened over it.
#include <algorithm>

#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/screens/MoreAppsScene.h"
#include "game/screens/SideMenu.h"
#include "tests/framework/Probes.h"
#include "tests/screens/ScreensFixture.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;

std::vector<std::string> texts(eng::Node* parent) {
    std::vector<std::string> out;
    for (eng::Node* c : parent->getChildren()) {
        if (auto* l = dynamic_cast<ZLabel*>(c)) out.push_back(l->getString());
    }
    return out;
}

}  // namespace

class SideMenuTest : public ScreensFixture {
protected:
    // The puzzle screen reached the way a player reaches it.
    GameScene* openPuzzleScreen() {
        if (!openHome() || !playFromHome()) return nullptr;
        return screen();
    }
    eng::Node* rootLayer() const { return screen()->getRootLayer(); }
    eng::Node* item(int tag) const { return sideMenu() ? sideMenu()->getChildByTag(tag) : nullptr; }
    // Taps at x (menu coordinates) halfway down the menu.
    void tapBesideMenu(float menuX) {
        SideMenu* m = sideMenu();
        tap(m->convertToWorldSpace({menuX, m->getContentSize().height / 2}));
    }
};

TEST_F(SideMenuTest, OpensFromTheMenuButtonAndSlidesTheScreenByItsWidth) {
    struct Case {
        eng::Size frame;
        float scale;
        float slide;
    };
    for (const Case& c : {Case{{1080, 1920}, 1.0f, 450}, Case{{1536, 2048}, 0.8f, 360}}) {
        SCOPED_TRACE(c.slide);
        Options o = options();
        o.frame = c.frame;
        launch(o);
        ASSERT_TRUE(openPuzzleScreen());
        host().takeCalls();
        takeSounds();
        SideMenu* m = openSideMenu();
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->isShown());
        EXPECT_EQ(m->getTag(), 888);
        EXPECT_EQ(m->getScale(), c.scale);
        EXPECT_NEAR(rootLayer()->getPositionX(), -c.slide, 1e-3);
        // The menu's top-left corner touches the right edge of the 800-wide screen, which has slid away.
        const eng::Rect box = worldBox(m);
        EXPECT_NEAR(box.getMinX(), 800 - c.slide, 1e-3);
        EXPECT_NEAR(box.getMaxY(), eng::Director::getInstance()->getVisibleSize().height, 1e-3);
        EXPECT_NEAR(box.size.width, c.slide, 1e-3);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/SideBar_Open.mp3"});
        EXPECT_EQ(callArgs("hapticFeedback"), Calls{{"1"}});
        // The close button can be seen: it lies inside the screen.
        EXPECT_LE(worldBox(item(SideMenu::kCloseTag)).getMaxY(), box.getMaxY());
    }
}

TEST_F(SideMenuTest, ClosesByItsButtonATapWellLeftOfItAndTheBackKey) {
    ASSERT_TRUE(openPuzzleScreen());
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"close button", [this] { ASSERT_TRUE(tapNode(item(SideMenu::kCloseTag))); }},
        {"tap 11 left of it",
         [this] {
             tapBesideMenu(-9);  // between -10 and 0: nothing
             EXPECT_TRUE(sideMenu()->isShown());
             tapBesideMenu(-11);
         }},
        {"back key", [this] { pressBack(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(openSideMenu());
        takeSounds();
        way.close();
        ASSERT_TRUE(sideMenu());
        EXPECT_FALSE(sideMenu()->isShown());
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/SideBar_Close.mp3"});
        advance(SideMenu::kSlideTime);
        EXPECT_EQ(sideMenu(), nullptr);
        EXPECT_EQ(rootLayer()->getPositionX(), 0);
        EXPECT_TRUE(screen());  // still on the puzzle screen
    }
    // With the menu gone, the back key leaves the puzzle screen again.
    advance(0.35);
    pressBack();
    advance(0.25);
    EXPECT_TRUE(home());
}

TEST_F(SideMenuTest, ASecondShowOrHideDoesNothing) {
    ASSERT_TRUE(openPuzzleScreen());
    SideMenu* m = openSideMenu();
    ASSERT_TRUE(m);
    eng::RefPtr<SideMenu> keep(m);
    EXPECT_FALSE(m->show());
    takeSounds();
    EXPECT_TRUE(m->hide());
    EXPECT_FALSE(m->hide());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/SideBar_Close.mp3"});
    advance(SideMenu::kSlideTime);
    EXPECT_EQ(m->getParent(), nullptr);
    // A close started while the menu still slides open takes over: the screen ends where it was.
    ASSERT_TRUE(tapNode(rootLayer()->getChildByTag(GameScene::kMenuTag)));
    frames(5);
    ASSERT_TRUE(sideMenu()->hide());
    advance(SideMenu::kSlideTime);
    EXPECT_EQ(rootLayer()->getPositionX(), 0);
    EXPECT_EQ(sideMenu(), nullptr);
}

TEST_F(SideMenuTest, DataSettingsRowAppearsOnlyAfterTheConsentPrompt) {
    ASSERT_TRUE(openPuzzleScreen());
    ASSERT_TRUE(openSideMenu());
    EXPECT_EQ(texts(sideMenu()), (std::vector<std::string>{"Buy Coins", "Daily Rewards", "Rate The App",
                                                           "More Apps", "Disable Sound"}));
    EXPECT_EQ(sideMenu()->getItems().size(), 6u);
    pressBack();
    advance(SideMenu::kSlideTime);

    handleShowConsent();  // the host asks once; "consent_dialog_shown" stays true from then on
    SideMenu* m = openSideMenu();
    ASSERT_TRUE(m);
    const std::vector<std::string> shown = texts(m);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown.back(), "Data Settings");
    ASSERT_TRUE(tapNode(item(SideMenu::kDataSettingsTag)));
    EXPECT_EQ(opened, std::vector<std::string>{"data settings"});
    EXPECT_TRUE(m->isShown());
}

TEST_F(SideMenuTest, ItemsDoTheirWorkAndTheMenuStaysOpen) {
    ASSERT_TRUE(openPuzzleScreen());
    SideMenu* m = openSideMenu();
    ASSERT_TRUE(m);
    host().takeCalls();
    takeSounds();
    ASSERT_TRUE(tapNode(item(SideMenu::kBuyCoinsTag)));
    ASSERT_TRUE(tapNode(item(SideMenu::kDailyRewardsTag)));
    EXPECT_EQ(opened, (std::vector<std::string>{"store", "daily rewards"}));
    ASSERT_TRUE(tapNode(item(SideMenu::kRateTag)));
    EXPECT_EQ(host().callsOf("rateApp").size(), 1u);
    ASSERT_TRUE(tapNode(item(SideMenu::kSoundTag)));
    EXPECT_FALSE(ZGame::getInstance()->isSoundEnabled());
    EXPECT_EQ(m->getSoundLabel()->getString(), "Enable Sound");
    EXPECT_EQ(m->getSoundIcon()->getImageName(), "menu-sound-enable.png");
    ASSERT_TRUE(tapNode(item(SideMenu::kSoundTag)));
    EXPECT_TRUE(ZGame::getInstance()->isSoundEnabled());
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"sounds/Click.mp3", "sounds/Click.mp3"}));
    EXPECT_TRUE(m->isShown());

    // More apps goes over the puzzle screen; back there, the menu is still open and still answers.
    ASSERT_TRUE(tapNode(item(SideMenu::kMoreAppsTag)));
    frames(1);
    ASSERT_TRUE(moreApps());
    pressBack();
    frames(1);
    ASSERT_EQ(sideMenu(), m);
    EXPECT_TRUE(m->isShown());
    ASSERT_TRUE(tapNode(item(SideMenu::kCloseTag)));
    EXPECT_FALSE(m->isShown());
}

TEST_F(SideMenuTest, ADialogOverTheOpenMenuTakesTheTouchesAndLeavesItOpen) {
    storeDialog = [](eng::LayerColor* host) -> ZDialog* { return ProbeDialog::createDialog(host); };
    GameScene* s = openPuzzleScreen();
    ASSERT_TRUE(s);
    SideMenu* m = openSideMenu();
    ASSERT_TRUE(m);
    ASSERT_TRUE(tapNode(item(SideMenu::kBuyCoinsTag)));
    advance(0.3);
    ASSERT_TRUE(dynamic_cast<ProbeDialog*>(s->getDialogHost()->getChildren().back()));
    host().takeCalls();
    ASSERT_TRUE(tapNode(item(SideMenu::kRateTag)));  // under the dialog
    EXPECT_TRUE(host().callsOf("rateApp").empty());

    pressBack();  // closes the dialog only
    advance(0.3);
    EXPECT_TRUE(s->getDialogHost()->getChildren().empty());
    EXPECT_EQ(sideMenu(), m);
    EXPECT_TRUE(m->isShown());
    pressBack();  // then the menu
    EXPECT_FALSE(m->isShown());
}
