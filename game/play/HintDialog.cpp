#include "game/play/HintDialog.h"
#include "game/framework/Art.h"

#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/GameServices.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"
#include "game/host/PersistedKeys.h"

namespace {

// Positions in the panel (820 × 1080); y values are fractions of the panel height.
struct HintDialogLayout {
    static constexpr float kCentreX = 410;
    static constexpr float kCloseX = 700, kCloseY = 975;
    static constexpr float kTitleY = 0.83f, kIconY = 0.63f, kTextY = 0.44f, kVideoY = 0.17f;
    static constexpr float kTitleSize = 74, kTextSize = 36, kPriceSize = 42;
    // The price sits on the coins button, near its right end.
    static constexpr float kPriceX = 0.86f, kPriceY = 0.5f;
};

constexpr int kRewardedVideoKind = 2;

}  // namespace

bool HintDialog::init(eng::LayerColor* host) {
    if (!ZDialog::init(host)) return false;
    using L = HintDialogLayout;
    const HintDialogContent& c = content();
    const float h = kPanelHeight;

    // Buttons carry a name that says what they are, for tests and tools (docs/automation.md).
    addCloseButton({L::kCloseX, L::kCloseY});
    addLabel(c.title, L::kTitleSize, true, eng::Color3B::BLACK, {L::kCentreX, L::kTitleY * h});

    eng::Sprite* icon = frameSprite(c.iconFrame);
    icon->setPosition(L::kCentreX, L::kIconY * h);
    panel->addChild(icon);

    // Asked once: a cap that lifts while the dialog is open shows on the next dialog.
    const bool video = c.placement && !PCIsAdCapped(kRewardedVideoKind, c.placement);

    addLabel(video ? kWithVideoText : kCoinsOnlyText, L::kTextSize, false, kTextColor,
             {L::kCentreX, L::kTextY * h});

    eng::Sprite* coins =
        addButton("hint_use_coins.png", {L::kCentreX, c.coinsButtonY * h}, kCoinsTag, "use_coins");
    ZLabel* price = ZLabel::create(c.price, L::kPriceSize, false);
    price->setColor(eng::Color3B::WHITE);
    const eng::Size button = coins->getContentSize();
    price->setPosition(L::kPriceX * button.width, L::kPriceY * button.height);
    coins->addChild(price);

    if (video) addButton("hint_watch_ad.png", {L::kCentreX, L::kVideoY * h}, kVideoTag, "watch_video");
    return true;
}

bool HintDialog::offersVideo() const {
    return panel && panel->getChildByTag(kVideoTag) != nullptr;
}

void HintDialog::onClick(eng::Node* node) {
    const HintDialogContent& c = content();
    switch (node->getTag()) {
        case kCoinsTag: {
            // The puzzle screen applies the hint 0.5 s later, or opens the coin store when the balance
            // is short; the dialog closes either way.
            const std::string event = c.coinsEvent;
            GameServices::get().sendCustomEvent(event);
            hide();
            break;
        }
        case kVideoTag:
            if (!c.placement) break;
            // The dialog stays open: only a watched video closes it, through its video event.
            eng::KeyValueStore::getInstance()->setIntegerForKey(keys::kRewardVideoTag.name, c.rewardVideoTag);
            PCShowRewardVideo(c.placement);
            break;
        default:
            ZDialog::onClick(node);
            break;
    }
}

void HintDialog::onNewCustomEvent(std::string name) {
    const char* closing = content().closingEvent;
    if (closing && name == closing) hide();
}
