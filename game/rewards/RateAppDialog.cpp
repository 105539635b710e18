/*
 * Builds a prompt with five faded stars and routes taps on it. All stars share one tag, so init
 * stores each star's rank in its name and onStar reads it back from there. No field holds the
 * rating: the sprites in the inherited clickables list are the state, changed by onStar and
 * counted by filledStars. A high rating leaves through a delayed callback, a low one straight
 * away.
 */
#include "game/rewards/RateAppDialog.h"

#include "engine/platform/Log.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/core/GameServices.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"

namespace {

const char* const kTag = "RateApp";
constexpr const char* kClickSound = "sounds/Click.mp3";

// Positions in the panel (820 x 1080).
struct RateAppLayout {
    static constexpr float kCentreX = 410;
    static constexpr float kCloseX = 700, kCloseY = 975;
    static constexpr float kTitleY = 810, kTitleSize = 84, kTitleWidth = 400;
    // Star centres fall at x 210, 310, 410, 510 and 610, so the middle one sits on kCentreX.
    static constexpr float kFirstStarX = 210, kStarStep = 100, kStarY = 581.04f;
    static constexpr float kRequestY = 345.6f, kRequestSize = 46, kRequestWidth = 500;
    static constexpr float kButtonY = 216, kButtonTextSize = 36;
};

}  // namespace

RateAppDialog* RateAppDialog::createDialog(eng::LayerColor* host) {
    return createOn<RateAppDialog>(host);
}

RateAppDialog::~RateAppDialog() = default;

bool RateAppDialog::init(eng::LayerColor* host) {
    if (!ZDialog::init(host)) return false;
    using L = RateAppLayout;

    addCloseButton({L::kCloseX, L::kCloseY});
    addLabel("Enjoying the Game?", L::kTitleSize, false, kTextColor, {L::kCentreX, L::kTitleY},
             L::kTitleWidth);

    // Stars are added from left to right because onStar fills them in clickables order, not by
    // name.
    for (int n = 1; n <= kStars; ++n) {
        const std::string name = std::to_string(n);
        addButton(kFadedStar, {L::kFirstStarX + L::kStarStep * static_cast<float>(n - 1), L::kStarY},
                  kStarTag, name.c_str());
    }

    addLabel("Please consider giving us a 5 star rating!", L::kRequestSize, false, kTextColor,
             {L::kCentreX, L::kRequestY}, L::kRequestWidth);

    addTextButton("Rate The App", L::kButtonTextSize, {L::kCentreX, L::kButtonY}, kRateTag);
    return true;
}

void RateAppDialog::onClick(eng::Node* node) {
    switch (node->getTag()) {
        case kStarTag:
            onStar(node);
            break;
        case kRateTag:
            hide();
            PCRateApp();
            break;
        default:
            ZDialog::onClick(node);
            break;
    }
}

void RateAppDialog::onStar(eng::Node* star) {
    GameServices::get().playSound(kClickSound);
    const std::string& name = star->getName();
    // The name must be a single digit: "3" gives 3, while "", "0", "6" and "12" all give 0 and are
    // rejected below.
    const int n = name.size() == 1 && name[0] >= '1' && name[0] <= '5' ? name[0] - '0' : 0;
    if (n == 0) {
        ENG_LOGW(kTag, "a star named \"%s\" is not one of 1 to 5; ignored", name.c_str());
        return;
    }
    int filled = 0;
    // Fills the first n nodes tagged as stars; other buttons in the list are passed over without
    // counting. After a tap on 4, a tap on 2 leaves four filled.
    for (const auto& node : clickables) {
        if (filled == n) break;
        if (node->getTag() != kStarTag) continue;
        if (auto* sprite = dynamic_cast<eng::Sprite*>(node.get())) sprite->setSpriteFrame(kFilledStar);
        ++filled;
    }
    if (n >= 4) {
        // The filled stars stay on screen a moment; the page opens and the prompt closes together.
        schedule(
            [this](float) {
                // Closed by hand meanwhile: the player has left the prompt, so no page opens.
                if (!isShown()) return;
                PCRateApp();
                hide();
            },
            kRateKey, kRateDelay, 0, 0);
    } else {
        hide();
    }
}

int RateAppDialog::filledStars() const {
    int count = 0;
    for (const auto& node : clickables) {
        auto* sprite = dynamic_cast<eng::Sprite*>(node.get());
        // The image name is compared with the same constant onStar sets, so a changed frame name
        // must change in both places.
        if (node->getTag() == kStarTag && sprite && sprite->getImageName() == kFilledStar) ++count;
    }
    return count;
}
