/*
 * Hands the dialogs' create functions to the places that open them; only the functions are passed
 * on, so no dialog is built here.
 */
#include "game/rewards/Rewards.h"

#include "game/framework/ZLayer.h"
#include "game/play/PlayLinks.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "game/rewards/RateAppDialog.h"
#include "game/rewards/StoreDialog.h"

void installRewards() {
    ZLayer::setDialogFactory(ZLayer::HostedDialog::DailyRewards, &DailyRewardsDialog::createDialog);
    ZLayer::setDialogFactory(ZLayer::HostedDialog::Store, &StoreDialog::createDialog);
    PlayLinks::get().rateAppDialog = &RateAppDialog::createDialog;
}
