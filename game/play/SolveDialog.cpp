/*
 * Hands HintDialog one constant record of content; it has static storage, so the reference from
 * content() never dangles.
 */
#include "game/play/SolveDialog.h"
#include "game/core/GameEvents.h"

namespace {
constexpr HintDialogContent kContent = {
    "Quick Solve", "solve_icon.png", "30", 0.21f, nullptr, 0, events::kSolveCoins, nullptr,
};
}  // namespace

SolveDialog* SolveDialog::createDialog(eng::LayerColor* host) {
    return createOn<SolveDialog>(host);
}

const HintDialogContent& SolveDialog::content() const {
    return kContent;
}
