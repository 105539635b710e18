/*
 * Holds the links through which other screens, dialogs and the side menu are opened. The
 * constructor sets the completed scene and three dialogs; the side menu functions are not set
 * here, and calling one while it is empty only logs a warning.
 */
#include "game/play/PlayLinks.h"

#include "engine/platform/Log.h"

#include "game/play/ExposeDialog.h"
#include "game/play/GameCompletedScene.h"
#include "game/play/RemoveDialog.h"
#include "game/play/SolveDialog.h"

PlayLinks::PlayLinks()
    : gameCompletedScene(&GameCompletedScene::createScene),
      exposeDialog(&ExposeDialog::createDialog),
      removeDialog(&RemoveDialog::createDialog),
      solveDialog(&SolveDialog::createDialog) {}

void PlayLinks::showSideMenu(eng::Layer* rootLayer) const {
    if (openSideMenu) {
        openSideMenu(rootLayer);
    } else {
        ENG_LOGW("PlayLinks", "no side menu is installed");
    }
}

void PlayLinks::dismissSideMenu(eng::Node* sideMenu) const {
    if (hideSideMenu) {
        hideSideMenu(sideMenu);
    } else {
        ENG_LOGW("PlayLinks", "no side menu is installed");
    }
}

PlayLinks& PlayLinks::get() {
    // Built on the first call and shared by all later callers.
    static PlayLinks links;
    return links;
}
