#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "game/framework/ZDialog.h"

namespace eng {
class KeyValueStore;
class LayerColor;
class Sprite;
}  // namespace eng
class ZLabel;

// The coins paid on ladder days 1 to 5; day d pays entry d - 1.
extern const int DAY_COINS[5];

// The five-day ladder of free coins. A reward becomes claimable at a scheduled moment and stays so for
// 20 hours; a claim pays the day's coins, moves the ladder on (day 5 wraps to day 1) and schedules the
// next reward 20 hours later; a missed window sends the ladder back to day 1.
//
// The schedule lives in three integer keys of the key-value store: "nextRewardScheduledTime" (seconds
// on ZGame::getTimeInSec, 0 = never scheduled), "nextRewardScheduledDay" (1 to 5) and
// "lastClaimedForDay" (0 to 5). The clock is 32 bits and wraps in 2038: every comparison takes the
// difference of two readings in 64 bits folded into the 32-bit range, so a schedule written just before
// the wrap still counts down across it, and no sum overflows.
//
// The dialog refreshes its labels and ticks once when built and then every second; a tap on the claim
// button is judged by the label of the latest refresh, not by the clock at the moment of the tap.
class DailyRewardsDialog : public ZDialog {
public:
    enum Tag { kClaimTag = 1 };

    static constexpr int kPeriod = 72000;   // the wait after a claim or a reset, and the claim window
    static constexpr int kFirstWait = 120;  // the first reward after the very first launch
    static constexpr int kDays = 5;
    static constexpr float kRefreshInterval = 1.0f;
    static constexpr const char* kClaimText = "Claim";
    static constexpr const char* kExpiredText = "Expired!";

    // Creates the schedule at the first launch (claimable two minutes later) or restarts a missed one
    // (day 1, 20 hours from now); a pending or claimable schedule stands. Once at every launch.
    static void start();
    // A reward can be claimed now (false before the schedule was ever written).
    static bool isRewardClaimable();

    // Null when the dialog cannot be built; otherwise autoreleased, attached to `host`, not yet shown.
    static DailyRewardsDialog* createDialog(eng::LayerColor* host);
    // Warms the fonts with the dialog's texts, one size a call (`step` from 0): what building the dialog
    // would otherwise pay on the frame that opens it, about a millisecond and a half a size. False once
    // `step` is past the last.
    static bool prepareTexts(std::size_t step);

    // "H:MM:SS" with every part of at least two digits; the hours are not limited to two.
    static std::string countdownText(int64_t remainingSeconds);

    // The refresh of the labels and ticks; the argument is not used.
    void updateDailyRewards(float);
    // Pays the pending reward when the latest refresh offered it.
    void handleClaim();

    void onExit() override;
    void onClick(eng::Node* node) override;
    std::string getDescription() const override { return "DailyRewardsDialog"; }

    // What the latest refresh shows.
    const std::string& getButtonText() const;
    const std::string& getStatusText() const;
    const std::string& getEarnedText() const;
    // Which of the five day ticks are visible, day 1 first.
    std::vector<bool> visibleTicks() const;

protected:
    friend class ZDialog;
    DailyRewardsDialog() = default;
    ~DailyRewardsDialog() override;
    virtual bool init(eng::LayerColor* host);

private:
    eng::RefPtr<ZLabel> earnedLabel;
    eng::RefPtr<ZLabel> statusLabel;
    eng::RefPtr<ZLabel> buttonLabel;
    std::vector<eng::RefPtr<eng::Sprite>> ticks;  // ladder order
    eng::KeyValueStore* store = nullptr;
    bool damageLogged = false;  // a damaged day in the store is logged once per dialog, not every second
};
