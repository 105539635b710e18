#pragma once
#include "game/play/HintDialog.h"

// Offers to solve the puzzle at once, for coins only.
class SolveDialog : public HintDialog {
public:
    static SolveDialog* createDialog(eng::LayerColor* host);
    std::string getDescription() const override { return "SolveDialog"; }

protected:
    friend class ZDialog;
    SolveDialog() = default;
    const HintDialogContent& content() const override;
};
