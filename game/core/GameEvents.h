#pragma once

// Every name of the custom event channel ("ZAK_CUSTOM_EVENT", ZGame::sendCustomEvent), in one place:
// who sends it, who listens. Events are dispatched synchronously to every screen and dialog of the
// running scene; each reacts to the names it knows.
namespace events {

// ZGame, on every change of the balance shown. The puzzle and closing screens refresh their labels.
inline constexpr const char* kCoinsUpdated = "EVENT_COINS_UPDATED";
// The home screen's store button, the side menu, a hint the balance does not cover. ZLayer opens the
// coin store on its dialog host; not passed on.
inline constexpr const char* kShowStoreDialog = "EVENT_SHOW_STORE_DIALOG";
// The home screen's and the side menu's daily-rewards rows. ZLayer opens the daily rewards; not passed on.
inline constexpr const char* kShowDailyRewards = "EVENT_SHOW_DAILY_REWARDS";
// The side menu's "Data Settings" row. ZLayer opens the data settings; not passed on.
inline constexpr const char* kDataSettings = "EVENT_DATA_SETTINGS";
// The daily rewards dialog, after a claim and when it closes. The home screen updates its badge.
inline constexpr const char* kDailyRewardStatusChanged = "EVENT_DAILY_REWARD_STATUS_CHANGED";
// A letter key, when the last moving key has landed and every slot is filled. The puzzle screen checks.
inline constexpr const char* kCheckKeyStatus = "EVENT_CHECK_KEY_STATUS";
// The hint dialogs' coin buttons and the video callback's placements. The puzzle screen applies the
// hint 0.5 s later; the expose and remove dialogs close on their video events.
inline constexpr const char* kExposeCoins = "EVENT_EXPOSE_COINS";
inline constexpr const char* kExposeVideo = "EVENT_EXPOSE_VIDEO";
inline constexpr const char* kRemoveCoins = "EVENT_REMOVE_COINS";
inline constexpr const char* kRemoveVideo = "EVENT_REMOVE_VIDEO";
inline constexpr const char* kSolveCoins = "EVENT_SOLVE_COINS";
// The video callback for "10_MORE_COINS". The puzzle screen adds 10 coins and continues by itself.
inline constexpr const char* k10Coins = "EVENT_10_COINS";
// The video callback for "ROLL_AGAIN". The puzzle screen rolls once more.
inline constexpr const char* kRollAgain = "EVENT_ROLL_AGAIN";
// The purchase callback. The coin store closes.
inline constexpr const char* kHideStoreDialog = "EVENT_HIDE_STORE_DIALOG";

inline constexpr const char* kAll[] = {
    kCoinsUpdated,   kShowStoreDialog, kShowDailyRewards, kDataSettings,    kDailyRewardStatusChanged,
    kCheckKeyStatus, kExposeCoins,     kExposeVideo,      kRemoveCoins,     kRemoveVideo,
    kSolveCoins,     k10Coins,         kRollAgain,        kHideStoreDialog,
};

}  // namespace events
