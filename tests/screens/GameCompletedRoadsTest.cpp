// The game-completed screen reached and left through the real navigation screens: home's play once every
// puzzle is solved, the side menu over it, the more-apps screen pushed over it, and back home.
#include "engine/core/Director.h"
#include "game/core/ZGame.h"
#include "game/play/GameCompletedScene.h"
#include "game/play/PlayLinks.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MoreAppsScene.h"
#include "game/screens/SideMenu.h"
#include "tests/screens/ScreensFixture.h"

class GameCompletedRoads : public ScreensFixture {};

TEST_F(GameCompletedRoads, HomePlaySideMenuMoreAppsAndBack) {
    ZGame::getInstance()->setIndex(ZGame::LAST_PUZZLE_INDEX + 1);
    HomeScene* h = openHome();
    ASSERT_TRUE(h);
    ASSERT_TRUE(tapNode(h->getContent()->getChildByTag(HomeScene::kPlayTag)));
    advance(0.5);
    auto* completed = running<GameCompletedScene>();
    ASSERT_TRUE(completed);

    // The side menu opens beside the content; the back key closes it and stays.
    ASSERT_TRUE(tapNode(completed->getContentLayer()->getChildByTag(GameCompletedScene::kMenuTag)));
    advance(0.5);
    auto* menu =
        dynamic_cast<SideMenu*>(completed->getContentLayer()->getChildByTag(PlayLinks::kSideMenuTag));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isShown());
    pressBack();
    advance(0.5);
    EXPECT_EQ(completed->getContentLayer()->getChildByTag(PlayLinks::kSideMenuTag), nullptr);
    EXPECT_EQ(running<GameCompletedScene>(), completed);

    // More apps is pushed over it and pops back to it.
    ASSERT_TRUE(tapNode(completed->getPanel()->getChildByTag(GameCompletedScene::kMoreAppsTag)));
    advance(0.5);
    ASSERT_TRUE(moreApps());
    pressBack();
    advance(0.5);
    EXPECT_EQ(running<GameCompletedScene>(), completed);

    pressBack();
    advance(0.5);
    EXPECT_TRUE(home());
}
