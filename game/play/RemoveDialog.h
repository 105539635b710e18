#pragma once
#include "game/play/HintDialog.h"

// Offers to take wrong letter keys off the board, for coins or a watched video.
class RemoveDialog : public HintDialog {
public:
    static RemoveDialog* createDialog(eng::LayerColor* host);
    std::string getDescription() const override { return "RemoveDialog"; }

protected:
    friend class ZDialog;
    RemoveDialog() = default;
    const HintDialogContent& content() const override;
};
