/*
 * Builds a panel with two picture buttons and routes their taps by tag. createDialog goes through
 * createOn, and init lets the base set up the panel before anything is placed on it. onClick then
 * either asks the host for the data or swaps the running scene for the consent page.
 */
#include "game/privacy/DataSettingsDialog.h"

#include "engine/core/Director.h"
#include "game/core/GameServices.h"
#include "game/host/HostCalls.h"
#include "game/privacy/PrivacyScene.h"

namespace {

// Positions in the panel (820 × 880).
struct DataSettingsLayout {
    static constexpr float kCentreX = 410;
    static constexpr float kCloseX = 700, kCloseY = 770;
    static constexpr float kTitleY = 704, kTitleSize = 76;
    static constexpr float kMyDataY = 440;
    static constexpr float kChangeConsentY = 255.2f;
};

constexpr const char* kClickSound = "sounds/Click.mp3";

}  // namespace

DataSettingsDialog* DataSettingsDialog::createDialog(eng::LayerColor* host) {
    return createOn<DataSettingsDialog>(host);
}

bool DataSettingsDialog::init(eng::LayerColor* host) {
    if (!ZDialog::init(host, {kPanelWidth, kPanelHeight})) return false;
    using L = DataSettingsLayout;

    addCloseButton({L::kCloseX, L::kCloseY});
    addButton("my_data.png", {L::kCentreX, L::kMyDataY}, kMyDataTag);
    addButton("change_consent.png", {L::kCentreX, L::kChangeConsentY}, kChangeConsentTag);

    addLabel(kTitle, L::kTitleSize, true, eng::Color3B::BLACK, {L::kCentreX, L::kTitleY});
    return true;
}

void DataSettingsDialog::onClick(eng::Node* node) {
    switch (node->getTag()) {
        case kMyDataTag:
            // One request per tap; what the host does with it is its own affair.
            GameServices::get().playSound(kClickSound);
            PCRequestData();
            break;
        case kChangeConsentTag:
            // The dialog goes with the screen it was opened on.
            GameServices::get().playSound(kClickSound);
            // True skips the terms page and opens straight on the consent page; its answer leads
            // on to a new home screen, not back here.
            eng::Director::getInstance()->replaceScene(PrivacyScene::createScene(true));
            break;
        default:
            // Tags not handled here go on to the base, which supplied the close button.
            ZDialog::onClick(node);
            break;
    }
}
