#pragma once
#include "game/play/HintDialog.h"

// RemoveDialog0
class RemoveDialog : public HintDialog {
public:
    static RemoveDialog* createDialog(eng::LayerColor* host);
    std::string getDescription() const override { return "RemoveDialog"; }

protected:
    friend class HintDialog;
    RemoveDialog() = default;
    const HintDialogContent& content() const override;
};
