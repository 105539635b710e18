#pragma once
#include <string>

#include "game/host/HostCallBuilder.h"

// Every static method of the host bridge class that the game calls, in one place: its name and its
// C++ type, from which the JNI signature is derived (int "I", text "Ljava/lang/String;", nothing "V",
// bool "Z"). The `PC…` functions (HostCalls.h, Achievements.h) call them; the Java class must have each
// (the JNI test checks it against a real JVM).
template <class Signature>
struct HostMethod;

template <class R, class... A>
struct HostMethod<R(A...)> {
    const char* name;

    R operator()(const A&... args) const { return hostcall::invoke<R>(name, args...); }
    static std::string signature() { return hostcall::make<R>("", A{}...).signature; }
};

struct HostMethodEntry {
    const char* name;
    std::string (*signature)();
};

namespace host_methods {

inline constexpr HostMethod<int()> kGetPlatform{"getPlatform"};
inline constexpr HostMethod<void(std::string)> kShowRewardVideo{"showRewardVideo"};
inline constexpr HostMethod<void(std::string, std::string)> kTrackEvent{"trackEvent"};
inline constexpr HostMethod<void(std::string)> kShowFullscreenAd{"showFullscreenAd"};
inline constexpr HostMethod<void()> kShowBannerAd{"showBannerAd"};
inline constexpr HostMethod<void()> kHideBannerAd{"hideBannerAd"};
inline constexpr HostMethod<void()> kRateApp{"rateApp"};
inline constexpr HostMethod<void()> kShowAchievements{"showAchievements"};
inline constexpr HostMethod<void(int)> kCompleteAchievement{"completeAchievement"};
inline constexpr HostMethod<void(int)> kStartPurchase{"startPurchase"};
inline constexpr HostMethod<void(std::string)> kTrackEventKochava{"trackEventKochava"};
inline constexpr HostMethod<void()> kRequestUserData{"requestUserData"};
inline constexpr HostMethod<void(int)> kNotifyConsent{"notifyConsent"};
inline constexpr HostMethod<void(int)> kHapticFeedback{"hapticFeedback"};
inline constexpr HostMethod<bool(int, std::string)> kIsAdCapped{"isAdCapped"};
inline constexpr HostMethod<void(std::string)> kTrackFirebaseEvent{"trackFirebaseEvent"};

template <class Signature>
constexpr HostMethodEntry entry(const HostMethod<Signature>& method) {
    return {method.name, &HostMethod<Signature>::signature};
}

inline constexpr HostMethodEntry kAll[] = {
    entry(kGetPlatform),
    entry(kShowRewardVideo),
    entry(kTrackEvent),
    entry(kShowFullscreenAd),
    entry(kShowBannerAd),
    entry(kHideBannerAd),
    entry(kRateApp),
    entry(kShowAchievements),
    entry(kCompleteAchievement),
    entry(kStartPurchase),
    entry(kTrackEventKochava),
    entry(kRequestUserData),
    entry(kNotifyConsent),
    entry(kHapticFeedback),
    entry(kIsAdCapped),
    entry(kTrackFirebaseEvent),
};

}  // namespace host_methods
