#pragma once
#include "game/play/HintDialog.h"

// ExposeDialog0
class ExposeDialog : public HintDialog {
public:
    static ExposeDialog* createDialog(eng::LayerColor* host);
    std::string getDescription() const override { return "ExposeDialog"; }

protected:
    friend class HintDialog;
    ExposeDialog() = default;
    const HintDialogContent& content() const override;
};
