/*
 * Drives the game between its screens for the tests and records which hosted dialogs are asked
 * for. SetUp puts the recorders into the shared FrameworkLinks, and TearDown clears them before
 * the base fixture is torn down. The openers build on each other: openHome waits until the puzzle
 * screen is prepared, playFromHome needs that prepared scene, and openSideMenu needs the puzzle
 * screen running.
 */
#include "tests/screens/ScreensFixture.h"

#include "engine/scene/Scene.h"
#include "game/framework/FrameworkLinks.h"
#include "game/framework/ZLayer.h"
#include "game/play/GameScene.h"
#include "game/play/PlayLinks.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MoreAppsScene.h"
#include "game/screens/SideMenu.h"

void ScreensFixture::SetUp() {
    PuzzleFixture::SetUp();
    auto recorder = [this](const char* name, bool store) {
        return [this, name, store](eng::LayerColor* host) -> ZDialog* {
            opened.push_back(name);
            // storeDialog is read when the dialog is asked for, so a test can set it after SetUp.
            return store && storeDialog ? storeDialog(host) : nullptr;
        };
    };
    FrameworkLinks::get().dailyRewardsDialog = recorder("daily rewards", false);
    FrameworkLinks::get().storeDialog = recorder("store", true);
    FrameworkLinks::get().dataSettingsDialog = recorder("data settings", false);
}

void ScreensFixture::TearDown() {
    // Every hosted dialog uninstalled: a fresh set of links.
    FrameworkLinks::get() = FrameworkLinks();
    PuzzleFixture::TearDown();
}

HomeScene* ScreensFixture::home() const {
    return running<HomeScene>();
}

MoreAppsScene* ScreensFixture::moreApps() const {
    return running<MoreAppsScene>();
}

SideMenu* ScreensFixture::sideMenu() const {
    GameScene* s = screen();
    return s ? dynamic_cast<SideMenu*>(s->getRootLayer()->getChildByTag(PlayLinks::kSideMenuTag)) : nullptr;
}

HomeScene* ScreensFixture::openHome() {
    runScene(HomeScene::createScene());
    advance(HomeScene::kPrepareDelay);
    return home();
}

bool ScreensFixture::playFromHome() {
    HomeScene* h = home();
    if (!h || !h->getPreparedGameScene()) return false;
    if (!tapNode(h->getContent()->getChildByTag(HomeScene::kPlayTag))) return false;
    // The extra 0.05 s carries the clock past the end of the slide.
    advance(HomeScene::kTransitionTime + 0.05);
    return screen() != nullptr;
}

SideMenu* ScreensFixture::openSideMenu() {
    GameScene* s = screen();
    if (!s || !tapNode(s->getRootLayer()->getChildByTag(GameScene::kMenuTag))) return nullptr;
    advance(SideMenu::kSlideTime);
    return sideMenu();
}
