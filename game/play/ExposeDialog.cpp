/*
 * Defines the constant record that sets this dialog apart from other hint dialogs; content()
 * returns it by reference, valid throughout the program.
 */
#include "game/play/ExposeDialog.h"
#include "game/core/GameEvents.h"

namespace {
constexpr HintDialogContent kContent = {
    "Expose a Letter",    "expose_icon.png",    "15", 0.28f, "EXPOSE_A_LETTER", 3,
    events::kExposeCoins, events::kExposeVideo,
};
}  // namespace

ExposeDialog* ExposeDialog::createDialog(eng::LayerColor* host) {
    return createOn<ExposeDialog>(host);
}

const HintDialogContent& ExposeDialog::content() const {
    return kContent;
}
