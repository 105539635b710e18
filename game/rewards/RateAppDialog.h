#pragma once
#include <string>

#include "game/framework/ZDialog.h"

namespace eng {
class LayerColor;
}

// Asks the player once to rate the game: five stars and a rate button. Four or five stars, or the rate
// button, open the store's rating page through the host (PCRateApp); one to three stars only close the
// prompt. A tapped star fills every star up to it; no star is ever emptied again.
class RateAppDialog : public ZDialog {
public:
    enum Tag { kRateTag = 1, kStarTag = 2 };

    static constexpr int kStars = 5;
    // How long the filled stars stay on screen before the rating page opens.
    static constexpr float kRateDelay = 0.3f;
    static constexpr const char* kRateKey = "rate-app";
    static constexpr const char* kFilledStar = "rate-star.png";
    static constexpr const char* kFadedStar = "rate-star-faded.png";

    // Null when the dialog cannot be built; otherwise autoreleased, attached to `host`, not yet shown.
    static RateAppDialog* createDialog(eng::LayerColor* host);

    void onClick(eng::Node* node) override;
    std::string getDescription() const override { return "RateAppDialog"; }

    // How many stars show filled.
    int filledStars() const;

protected:
    friend class ZDialog;
    RateAppDialog() = default;
    ~RateAppDialog() override;
    virtual bool init(eng::LayerColor* host);

private:
    void onStar(eng::Node* star);
};
