#pragma once
// The headless game with helpers for the terms and consent screen and the data settings dialog.
#include <string>

#include "tests/support/PuzzleFixture.h"

namespace eng {
class Label;
}
class PrivacyScene;
class DataSettingsDialog;

class PrivacyFixture : public PuzzleFixture {
protected:
    // Runs a new terms screen on its consent page or its terms page.
    PrivacyScene* openPrivacy(bool consentPage);
    // The terms screen that runs now, or null.
    PrivacyScene* privacy() const;
    // The screen layer of the running scene (its first child), whatever its class.
    eng::Node* screenLayer() const;
    // The class of the running screen ("PrivacyScene", "GameScene", "HomeScene"…).
    std::string screenClass() const;
    // The node of the running scene with that name, or null.
    eng::Node* named(const std::string& name) const;
    // The label of the running scene with exactly that text, or null.
    eng::Label* labelWithText(const std::string& text) const;
    // Taps the named node and runs a frame, so a scene change it asks for takes effect.
    void tapNamed(const std::string& name);
    // The data settings dialog on the running screen's dialog host, or null.
    DataSettingsDialog* dataSettings() const;
    // Sends "EVENT_DATA_SETTINGS" as the side menu's row does and lets the dialog pop in.
    DataSettingsDialog* openDataSettings();
    // Taps the dialog's button with that tag and runs a frame.
    void tapDialogButton(int tag);
    // Whether the running screen is a home screen.
    bool onHome() const;
};
