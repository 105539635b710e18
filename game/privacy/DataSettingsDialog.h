#pragma once
#include <string>

#include "game/framework/ZDialog.h"

namespace eng {
class LayerColor;
}

// Lets the player ask for the personal data the game's services hold (the host runs the request; the
// dialog stays open) and change the advertising consent given earlier (the consent page replaces the
// running screen). Opened by the base screen layer on "EVENT_DATA_SETTINGS".
class DataSettingsDialog : public ZDialog {
public:
    enum Tag { kMyDataTag = 1, kChangeConsentTag = 2 };
    static constexpr float kPanelHeight = 880;
    static constexpr const char* kTitle = "Data Settings";

    // Built on `host` and autoreleased; null when building fails. The caller shows it.
    static DataSettingsDialog* createDialog(eng::LayerColor* host);
    std::string getDescription() const override { return "DataSettingsDialog"; }

    void onClick(eng::Node* node) override;

protected:
    friend class ZDialog;
    DataSettingsDialog() = default;
    virtual bool init(eng::LayerColor* host);
};
