#include "game/privacy/DataSettingsDialog.h"
#include "game/framework/Art.h"

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/bridge/HostCalls.h"
#include "game/core/ZGame.h"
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
    auto* dialog = new DataSettingsDialog();
    if (!dialog->init(host)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool DataSettingsDialog::init(eng::LayerColor* host) {
    if (!ZDialog::init(host)) return false;
    using L = DataSettingsLayout;
    panel->setPreferredSize({kPanelWidth, kPanelHeight});

    struct Button {
        const char* frame;
        float x, y;
        int tag;
    };
    const Button buttons[] = {{"dialog-close.png", L::kCloseX, L::kCloseY, kCloseTag},
                              {"my_data.png", L::kCentreX, L::kMyDataY, kMyDataTag},
                              {"change_consent.png", L::kCentreX, L::kChangeConsentY, kChangeConsentTag}};
    for (const Button& b : buttons) {
        eng::Sprite* sprite = frameSprite(b.frame);
        sprite->setPosition(b.x, b.y);
        sprite->setTag(b.tag);
        panel->addChild(sprite);
        clickables.emplace_back(sprite);
    }

    eng::Label* title =
        eng::Label::createWithTTF(kTitle, "ttf/Roboto-Bold.ttf", L::kTitleSize, eng::Size::ZERO,
                                  eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    title->setAnchorPoint({0.5f, 0.5f});
    title->setColor(eng::Color3B::BLACK);
    title->setPosition(L::kCentreX, L::kTitleY);
    panel->addChild(title);
    return true;
}

void DataSettingsDialog::onClick(eng::Node* node) {
    switch (node->getTag()) {
        case kCloseTag:
            hide();
            break;
        case kMyDataTag:
            // One request per tap; what the host does with it is its own affair.
            game->playSound(kClickSound);
            PCRequestData();
            break;
        case kChangeConsentTag:
            // The dialog goes with the screen it was opened on.
            game->playSound(kClickSound);
            eng::Director::getInstance()->replaceScene(PrivacyScene::createScene(true));
            break;
        default:
            break;
    }
}

void DataSettingsDialog::onNewCustomEvent(std::string) {}

void DataSettingsDialog::dismiss() {
    hide();
}
