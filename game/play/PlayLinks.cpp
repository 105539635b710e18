/*
 * Builds the one shared table of links on the first get(); it is handed out by reference, so later
 * callers see a replaced link.
 */
#include "game/play/PlayLinks.h"

#include "game/play/ExposeDialog.h"
#include "game/play/GameCompletedScene.h"
#include "game/play/RemoveDialog.h"
#include "game/play/SolveDialog.h"

// Passes factory addresses only; no screen is created here.
PlayLinks::PlayLinks()
    : gameCompletedScene("game-completed screen", &GameCompletedScene::createScene),
      exposeDialog("expose-a-letter dialog", &ExposeDialog::createDialog),
      removeDialog("remove-letters dialog", &RemoveDialog::createDialog),
      solveDialog("quick-solve dialog", &SolveDialog::createDialog) {}

PlayLinks& PlayLinks::get() {
    static PlayLinks links;
    return links;
}
