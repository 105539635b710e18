/*
 * Stores pointers to three createDialog functions in two shared link objects; a dialog is built
 * only when a caller invokes its pointer.
 */
#include "game/rewards/Rewards.h"

#include "game/framework/FrameworkLinks.h"
#include "game/framework/ZLayer.h"
#include "game/play/PlayLinks.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "game/rewards/RateAppDialog.h"
#include "game/rewards/StoreDialog.h"

void installRewards() {
    FrameworkLinks::get().dailyRewardsDialog = &DailyRewardsDialog::createDialog;
    FrameworkLinks::get().storeDialog = &StoreDialog::createDialog;
    PlayLinks::get().rateAppDialog = &RateAppDialog::createDialog;
}
