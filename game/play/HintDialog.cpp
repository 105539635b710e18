#include "game/play/HintDialog.h"
#include "game/framework/Art.h"

#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCalls.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"

namespace {

// Positions in the panel (820 × 1080); y values are fractions of the panel height.
struct HintDialogLayout {
    static constexpr float kCentreX = 410;
    static constexpr float kCloseX = 700, kCloseY = 975;
    static constexpr float kTitleY = 0.83f, kIconY = 0.63f, kTextY = 0.44f, kVideoY = 0.17f;
    static constexpr float kTitleSize = 74, kTextSize = 36, kPriceSize = 42;
    // The price sits on the coins button, near its right end.
    static constexpr float kPriceX = 0.86f, kPriceY = 0.5f;
    static constexpr eng::Color3B kTextColor{91, 91, 91};
};

constexpr int kRewardedVideoKind = 2;

}  // namespace

bool HintDialog::init(eng::LayerColor* host) {
    if (!ZDialog::init(host)) return false;
    using L = HintDialogLayout;
    const HintDialogContent& c = content();
    const float h = kPanelHeight;

    eng::Sprite* close = frameSprite("dialog-close.png");
    close->setPosition(L::kCloseX, L::kCloseY);
    close->setTag(kCloseTag);
    // Buttons carry a name that says what they are, for tests and tools (docs/automation.md).
    close->setName("close");
    panel->addChild(close);

    ZLabel* title = ZLabel::create(c.title, L::kTitleSize, true);
    title->setColor(eng::Color3B::BLACK);
    title->setPosition(L::kCentreX, L::kTitleY * h);
    panel->addChild(title);

    eng::Sprite* icon = frameSprite(c.iconFrame);
    icon->setPosition(L::kCentreX, L::kIconY * h);
    panel->addChild(icon);

    // Asked once: a cap that lifts while the dialog is open shows on the next dialog.
    const bool video = c.placement && !PCIsAdCapped(kRewardedVideoKind, c.placement);

    ZLabel* text = ZLabel::create(video ? kWithVideoText : kCoinsOnlyText, L::kTextSize, false);
    text->setColor(L::kTextColor);
    text->setPosition(L::kCentreX, L::kTextY * h);
    panel->addChild(text);

    eng::Sprite* coins = frameSprite("hint_use_coins.png");
    coins->setPosition(L::kCentreX, c.coinsButtonY * h);
    coins->setTag(kCoinsTag);
    coins->setName("use_coins");
    panel->addChild(coins);
    ZLabel* price = ZLabel::create(c.price, L::kPriceSize, false);
    price->setColor(eng::Color3B::WHITE);
    const eng::Size button = coins->getContentSize();
    price->setPosition(L::kPriceX * button.width, L::kPriceY * button.height);
    coins->addChild(price);

    clickables.push_back(close);
    clickables.push_back(coins);
    if (video) {
        eng::Sprite* watch = frameSprite("hint_watch_ad.png");
        watch->setPosition(L::kCentreX, L::kVideoY * h);
        watch->setTag(kVideoTag);
        watch->setName("watch_video");
        panel->addChild(watch);
        clickables.push_back(watch);
    }
    return true;
}

bool HintDialog::offersVideo() const {
    return panel && panel->getChildByTag(kVideoTag) != nullptr;
}

void HintDialog::onEnter() {
    ZDialog::onEnter();
}

void HintDialog::onExit() {
    ZDialog::onExit();
}

void HintDialog::onClick(eng::Node* node) {
    const HintDialogContent& c = content();
    switch (node->getTag()) {
        case kCoinsTag: {
            // The puzzle screen applies the hint 0.5 s later, or opens the coin store when the balance
            // is short; the dialog closes either way.
            const std::string event = c.coinsEvent;
            game->sendCustomEvent(event);
            hide();
            break;
        }
        case kVideoTag:
            if (!c.placement) break;
            // The dialog stays open: only a watched video closes it, through its video event.
            eng::KeyValueStore::getInstance()->setIntegerForKey(kRewardVideoTagKey, c.rewardVideoTag);
            PCShowRewardVideo(c.placement);
            break;
        case kCloseTag:
            hide();
            break;
        default:
            break;
    }
}

void HintDialog::onNewCustomEvent(std::string name) {
    const char* closing = content().closingEvent;
    if (closing && name == closing) hide();
}

void HintDialog::dismiss() {
    hide();
}
