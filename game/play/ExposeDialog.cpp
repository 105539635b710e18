/*
 * Supplies the constant texts, numbers and event names of this hint; content() returns them by
 * reference, valid for the whole run.
 */
#include "game/play/ExposeDialog.h"

namespace {
constexpr HintDialogContent kContent = {
    "Expose a Letter",    "expose_icon.png",    "15", 0.28f, "EXPOSE_A_LETTER", 3,
    "EVENT_EXPOSE_COINS", "EVENT_EXPOSE_VIDEO",
};
}  // namespace

ExposeDialog* ExposeDialog::createDialog(eng::LayerColor* host) {
    return createOn<ExposeDialog>(host);
}

const HintDialogContent& ExposeDialog::content() const {
    return kContent;
}
