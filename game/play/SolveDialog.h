#pragma once
#include "game/play/HintDialog.h"

// SolveDialog0
class SolveDialog : public HintDialog {
public:
    static SolveDialog* createDialog(eng::LayerColor* host);
    std::string getDescription() const override { return "SolveDialog"; }

protected:
    friend class HintDialog;
    SolveDialog() = default;
    const HintDialogContent& content() const override;
};
