// The rewards dialogs reached from the navigation screens: the splash starts the schedule, the home
// screen's badge follows it, and the home screen's and the side menu's rows open the dialogs.
#include <string>

#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/host/PersistedKeys.h"
#include "game/play/GameScene.h"
#include "game/play/PlayLinks.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "game/rewards/StoreDialog.h"
#include "game/screens/HomeScene.h"
#include "game/screens/SideMenu.h"
#include "game/screens/SplashScene.h"
#include "tests/rewards/RewardsFixture.h"

namespace {

constexpr int64_t N = 1'750'000'000;  // the fixture's clock

class HomeRewardsTest : public RewardsFixture {
protected:
    HomeScene* home() const {
        eng::Scene* scene = runningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren()) {
            if (auto* h = dynamic_cast<HomeScene*>(child)) return h;
        }
        return nullptr;
    }
    HomeScene* openHome() {
        runScene(HomeScene::createScene());
        HomeScene* h = home();
        EXPECT_TRUE(h);
        advance(0.5);  // the puzzle screen is prepared and the badge decided
        return h;
    }
    static eng::Node* button(const HitList& list, int tag) {
        for (const auto& node : list.nodes()) {
            if (node->getTag() == tag) return node;
        }
        return nullptr;
    }
    ZDialog* homeDialog() const {
        const auto& children = home()->getDialogHost()->getChildren();
        return children.empty() ? nullptr : dynamic_cast<ZDialog*>(children.back());
    }
    void claimable() {
        store().setIntegerForKey(keys::kNextRewardScheduledTime.name, static_cast<int>(N - 10));
        store().setIntegerForKey(keys::kNextRewardScheduledDay.name, 2);
        store().setIntegerForKey(keys::kLastClaimedForDay.name, 1);
    }
};

}  // namespace

TEST_F(HomeRewardsTest, TheSplashStartsTheScheduleAtLaunch) {
    launch(options());  // a fresh store: the first launch
    ASSERT_TRUE(runningScene());
    EXPECT_EQ(store().getIntegerForKey(keys::kNextRewardScheduledTime.name), static_cast<int>(N + 120));
    EXPECT_EQ(store().getIntegerForKey(keys::kNextRewardScheduledDay.name), 1);
    EXPECT_FALSE(DailyRewardsDialog::isRewardClaimable());
}

TEST_F(HomeRewardsTest, TheBadgeShowsExactlyWhileARewardIsClaimable) {
    // Not yet claimable: no badge.
    DailyRewardsDialog::start();
    HomeScene* h = openHome();
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->getBadge()->isVisible());

    // Claimable when the home screen is entered: the badge shows; closing the dialog unclaimed keeps it.
    claimable();
    h = openHome();
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->getBadge()->isVisible());
    ASSERT_TRUE(tapNode(button(h->getHomeButtons(), HomeScene::kDailyRewardsTag)));
    advance(0.3);
    auto* d = dynamic_cast<DailyRewardsDialog*>(homeDialog());
    ASSERT_TRUE(d);
    pressBack();
    advance(0.3);
    EXPECT_EQ(homeDialog(), nullptr);
    EXPECT_TRUE(h->getBadge()->isVisible());

    // A claim hides it at once.
    ASSERT_TRUE(tapNode(button(h->getHomeButtons(), HomeScene::kDailyRewardsTag)));
    advance(0.3);
    d = dynamic_cast<DailyRewardsDialog*>(homeDialog());
    ASSERT_TRUE(d);
    ASSERT_TRUE(tapNode(d->getPanel()->getChildByTag(DailyRewardsDialog::kClaimTag)));
    EXPECT_FALSE(h->getBadge()->isVisible());
    EXPECT_EQ(ZGame::getInstance()->getCoins(), 50 + 15);
}

TEST_F(HomeRewardsTest, TheHomeStoreButtonOpensTheStore) {
    HomeScene* h = openHome();
    ASSERT_TRUE(h);
    ASSERT_TRUE(tapNode(button(h->getHomeButtons(), HomeScene::kStoreTag)));
    advance(0.3);
    auto* store = dynamic_cast<StoreDialog*>(homeDialog());
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->isShown());
}

// On the puzzle screen: the menu button opens the side menu, whose rows open the dialogs over it.
TEST_F(HomeRewardsTest, TheSideMenuRowsOpenTheDialogs) {
    for (int tag : {SideMenu::kDailyRewardsTag, SideMenu::kBuyCoinsTag}) {
        SCOPED_TRACE(tag);
        openScreen();
        ASSERT_TRUE(tapNode(screen()->getRootLayer()->getChildByTag(GameScene::kMenuTag)));
        advance(0.3);
        auto* menu =
            dynamic_cast<SideMenu*>(screen()->getRootLayer()->getChildByTag(PlayLinks::kSideMenuTag));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(tapNode(button(menu->getItems(), tag)));
        advance(0.3);
        if (tag == SideMenu::kDailyRewardsTag) {
            EXPECT_TRUE(top<DailyRewardsDialog>());
        } else {
            EXPECT_TRUE(top<StoreDialog>());
        }
        EXPECT_TRUE(topDialog() && topDialog()->isShown());
    }
}
