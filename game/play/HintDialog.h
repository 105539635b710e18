#pragma once
#include <string>

#include "game/framework/ZDialog.h"

namespace eng {
class LayerColor;
}

// What one hint dialog shows and sends. The video fields are null for a hint that is paid with coins only.
struct HintDialogContent {
    const char* title;
    const char* iconFrame;
    const char* price;
    float coinsButtonY;        // as a fraction of the panel height
    const char* placement;     // rewarded-video placement, or null: no video offer
    int rewardVideoTag;        // stored under "reward-video-tag" before the video is requested
    const char* coinsEvent;    // sent by the coins button
    const char* closingEvent;  // the video event that closes the dialog, or null
};

// The shared body of the three hint dialogs: a title, the hint's icon, what the player can pay with, a
// coins button with the price and, where the rewarded placement is not capped, a video button. A dialog
// never applies its hint: the coins button sends the hint's event for the puzzle screen, the video
// button asks the host for a rewarded video whose completion comes back as the matching video event.
class HintDialog : public ZDialog {
public:
    // Tags of the dialog's buttons.
    enum Tag { kVideoTag = 1, kCoinsTag = 2 };

    static constexpr const char* kWithVideoText = "You can watch a video\nad or use coins.";
    static constexpr const char* kCoinsOnlyText = "You can use coins.";

    void onClick(eng::Node* node) override;
    void onNewCustomEvent(std::string name) override;

    // Whether this dialog offers the video button (decided once, while it is built).
    bool offersVideo() const;

protected:
    HintDialog() = default;

    // The dialog's own texts, frames and events.
    virtual const HintDialogContent& content() const = 0;
    // Builds the panel and the content on `host`; false if the base could not initialise.
    virtual bool init(eng::LayerColor* host);
};
