/*
 * Turns the game's native requests into calls on the active host. A function here hands its
 * arguments to a descriptor in host_methods, whose C++ type yields the JNI signature, and the
 * descriptor builds a HostCall and passes it to activeHost(). The file keeps no state itself; the
 * reward video's placement goes into the key-value store.
 */
#include "game/host/HostCalls.h"

#include "engine/store/KeyValueStore.h"
#include "game/host/HostMethods.h"
#include "game/host/PersistedKeys.h"

int PCGetPlatform() {
    return host_methods::kGetPlatform();
}

void PCShowRewardVideo(const std::string& placement) {
    // No flush of its own: the placement only has to outlive the video, which the next flush covers.
    eng::KeyValueStore::getInstance()->setStringForKey(keys::kVideoPlacement.name, placement);
    host_methods::kShowRewardVideo(placement);
}

void PCTrackEvent(const char* eventName, const char* params) {
    // Building a std::string from a null pointer is undefined behaviour, so null is replaced
    // before the conversion.
    host_methods::kTrackEvent(std::string(eventName ? eventName : ""), std::string(params ? params : ""));
}

void PCShowFullscreenAd(const std::string& placement) {
    host_methods::kShowFullscreenAd(placement);
}

void PCShowBannerAd() {
    host_methods::kShowBannerAd();
}

void PCHideBannerAd() {
    host_methods::kHideBannerAd();
}

void PCRateApp() {
    host_methods::kRateApp();
}

void PCScheduleDailyRewardsNotification(int) {}

void PCStartPurchase(int product) {
    host_methods::kStartPurchase(product);
}

void PCTrackEventKochava(const std::string& eventName) {
    host_methods::kTrackEventKochava(eventName);
}

void PCRequestData() {
    host_methods::kRequestUserData();
}

void PCNotifyConsent(int accepted) {
    host_methods::kNotifyConsent(accepted);
}

void PCHapticFeedback(int level) {
    host_methods::kHapticFeedback(level);
}

bool PCIsAdCapped(int kind, const std::string& placement) {
    // The descriptor's type gives "(ILjava/lang/String;)Z", and a nonzero host result becomes
    // true.
    return host_methods::kIsAdCapped(kind, placement);
}

void PCTrackFirebaseEvent(const std::string& eventName) {
    host_methods::kTrackFirebaseEvent(eventName);
}
