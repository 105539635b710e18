#pragma once
#include "game/play/HintDialog.h"

// Offers to show one right letter in the answer row, for coins or a watched video.
class ExposeDialog : public HintDialog {
public:
    static ExposeDialog* createDialog(eng::LayerColor* host);
    std::string getDescription() const override { return "ExposeDialog"; }

protected:
    friend class ZDialog;
    ExposeDialog() = default;
    const HintDialogContent& content() const override;
};
