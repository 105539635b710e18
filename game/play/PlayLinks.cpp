#include "game/play/PlayLinks.h"

#include "game/play/ExposeDialog.h"
#include "game/play/GameCompletedScene.h"
#include "game/play/RemoveDialog.h"
#include "game/play/SolveDialog.h"

PlayLinks::PlayLinks()
    : gameCompletedScene(&GameCompletedScene::createScene),
      exposeDialog(&ExposeDialog::createDialog),
      removeDialog(&RemoveDialog::createDialog),
      solveDialog(&SolveDialog::createDialog) {}

PlayLinks& PlayLinks::get() {
    static PlayLinks links;
    return links;
}
