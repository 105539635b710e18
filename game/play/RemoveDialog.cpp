/*
 * Supplies the constant texts, price, video tag and event names that the shared hint dialog reads
 * through content() to offer removing letters.
 */
#include "game/play/RemoveDialog.h"
#include "game/core/GameEvents.h"

namespace {
constexpr HintDialogContent kContent = {
    "Remove Letters",     "remove_icon.png",    "15", 0.28f, "REMOVE_LETTERS", 4,
    events::kRemoveCoins, events::kRemoveVideo,
};
}  // namespace

RemoveDialog* RemoveDialog::createDialog(eng::LayerColor* host) {
    return createOn<RemoveDialog>(host);
}

const HintDialogContent& RemoveDialog::content() const {
    return kContent;
}
