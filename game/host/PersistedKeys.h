#pragma once
#include <cstdint>
#include <string>

#include "engine/store/KeyValueStore.h"

// Every key the game keeps in the key-value store, in one place: its name, its type, the default a
// missing key reads as, and what follows a write. The store is shared with the host's side of the app,
// so the names and types are an interface: they never change.
//
// Flush: Deferred (ZGame::scheduleStoreFlush, at most 2 s later), AtOnce (the writer commits: what a
// player earned or paid for, and what must survive the next kill), None (waits for the next flush
// anyone asks for).
enum class Flush { Deferred, AtOnce, None };

struct PersistedKey {
    const char* name;
    eng::KeyValueStore::Type type;
    // The default of an integer or a flag (0 or 1) key; a text key's default is `text`.
    int number;
    const char* text;
    Flush flush;
};

namespace keys {
using Type = eng::KeyValueStore::Type;

// Launches so far: written at every launch (the value read plus 1).
inline constexpr PersistedKey kSessionCount{"session_count", Type::Integer, 0, "", Flush::Deferred};
// The balance, coins in flight included.
inline constexpr PersistedKey kCoins{"coins", Type::Integer, 50, "", Flush::AtOnce};
// 0-based index of the puzzle in play.
inline constexpr PersistedKey kPos{"pos", Type::Integer, 0, "", Flush::AtOnce};
inline constexpr PersistedKey kAd{"ad", Type::Bool, 1, "", Flush::AtOnce};
inline constexpr PersistedKey kPurchasedUser{"purchased_user", Type::Bool, 0, "", Flush::AtOnce};
inline constexpr PersistedKey kFbShared{"fb_shared", Type::Bool, 0, "", Flush::Deferred};
inline constexpr PersistedKey kPuzzleShared{"puzzle_shared", Type::Bool, 0, "", Flush::Deferred};
inline constexpr PersistedKey kTweeted{"tweeted", Type::Bool, 0, "", Flush::Deferred};
// Written, never read back: the sound switch starts on at every launch.
inline constexpr PersistedKey kSound{"sound", Type::Bool, 1, "", Flush::Deferred};
inline constexpr PersistedKey kFbId{"fbId", Type::String, 0, "", Flush::Deferred};
inline constexpr PersistedKey kFbName{"fbName", Type::String, 0, "", Flush::Deferred};
inline constexpr PersistedKey kFbLoggedOut{"fb_logged_out", Type::Bool, 0, "", Flush::Deferred};
// Completed achievements not yet viewed.
inline constexpr PersistedKey kAchievementViewsPending{"ach_views_pending", Type::Integer, 0, "",
                                                       Flush::Deferred};
// One key per achievement: "ach_" and its number (achievementKey), 1 once completed.
inline constexpr PersistedKey kAchievement{"ach_%d", Type::Integer, 0, "", Flush::Deferred};
// The daily rewards' ladder: seconds on ZGame's clock, the ladder's next day, the day last claimed.
inline constexpr PersistedKey kNextRewardScheduledTime{"nextRewardScheduledTime", Type::Integer, 0, "",
                                                       Flush::AtOnce};
inline constexpr PersistedKey kNextRewardScheduledDay{"nextRewardScheduledDay", Type::Integer, 0, "",
                                                      Flush::AtOnce};
inline constexpr PersistedKey kLastClaimedForDay{"lastClaimedForDay", Type::Integer, 0, "", Flush::AtOnce};
// What a rewarded video was asked for (2 ten more coins, 3 expose, 4 remove, 5 roll again); never read.
inline constexpr PersistedKey kRewardVideoTag{"reward-video-tag", Type::Integer, 0, "", Flush::None};
// The placement of the rewarded video last asked for, mapped back to its reward when it is watched.
inline constexpr PersistedKey kVideoPlacement{"video_placement", Type::String, 0, "", Flush::None};
inline constexpr PersistedKey kShowTerms{"show_terms", Type::Bool, 0, "", Flush::AtOnce};
inline constexpr PersistedKey kConsentDialogShown{"consent_dialog_shown", Type::Bool, 0, "", Flush::AtOnce};
inline constexpr PersistedKey kNewUserEventTracked{"new_user_event_tracked", Type::Bool, 0, "",
                                                   Flush::AtOnce};
// What the player paid for on the puzzle in play (game/play/PaidHints): the puzzle index the record
// belongs to (-1: none), the exposed slots ("0,3"), whether the letters outside the answer are removed.
inline constexpr PersistedKey kHintsPuzzle{"hints_puzzle", Type::Integer, -1, "", Flush::AtOnce};
inline constexpr PersistedKey kHintsExposed{"hints_exposed", Type::String, 0, "", Flush::AtOnce};
inline constexpr PersistedKey kHintsRemoved{"hints_removed", Type::Bool, 0, "", Flush::AtOnce};

inline constexpr const PersistedKey* kAll[] = {
    &kSessionCount,
    &kCoins,
    &kPos,
    &kAd,
    &kPurchasedUser,
    &kFbShared,
    &kPuzzleShared,
    &kTweeted,
    &kSound,
    &kFbId,
    &kFbName,
    &kFbLoggedOut,
    &kAchievementViewsPending,
    &kAchievement,
    &kNextRewardScheduledTime,
    &kNextRewardScheduledDay,
    &kLastClaimedForDay,
    &kRewardVideoTag,
    &kVideoPlacement,
    &kShowTerms,
    &kConsentDialogShown,
    &kNewUserEventTracked,
    &kHintsPuzzle,
    &kHintsExposed,
    &kHintsRemoved,
};

// The key of achievement `number` ("ach_12").
inline std::string achievementKey(int number) {
    return "ach_" + std::to_string(number);
}
// The registered key `name` stands for (an achievement's under kAchievement), or null.
const PersistedKey* find(const std::string& name);

// The stored value of `key`, or its default above when it is missing or of another type.
int readInt(const PersistedKey& key);
int64_t readInt64(const PersistedKey& key);
bool readBool(const PersistedKey& key);
std::string readText(const PersistedKey& key);

}  // namespace keys
