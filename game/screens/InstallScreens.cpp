#include "game/screens/InstallScreens.h"

#include "engine/platform/Log.h"
#include "engine/scene/Layer.h"
#include "game/play/PlayLinks.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MoreAppsScene.h"
#include "game/screens/SideMenu.h"

void installScreens() {
    PlayLinks& links = PlayLinks::get();
    links.homeScene = &HomeScene::createScene;
    links.moreAppsScene = &MoreAppsScene::createScene;
    links.openSideMenu = [](eng::Layer* rootLayer) {
        // The menu's own listener takes every touch while it exists, so the menu button cannot be
        // tapped twice; a second menu would only come from a caller that forgot the first.
        if (rootLayer->getChildByTag(PlayLinks::kSideMenuTag)) {
            ENG_LOGW("SideMenu", "a side menu is already there; not opening another");
            return;
        }
        if (SideMenu* menu = SideMenu::createSideMenu(rootLayer)) menu->show();
    };
    links.hideSideMenu = [](eng::Node* node) {
        if (auto* menu = dynamic_cast<SideMenu*>(node)) menu->hide();
    };
}
