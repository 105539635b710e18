/*
 * Forwards the game's platform requests to whichever host is active at the moment of the call. The
 * wrappers only choose a method name and argument types; invoke derives the JNI signature from
 * those types and converts the result.
 */
#include "game/host/HostCalls.h"

#include "engine/store/KeyValueStore.h"
#include "game/host/HostCallBuilder.h"

using hostcall::invoke;

int PCGetPlatform() {
    return invoke<int>("getPlatform");
}

void PCShowRewardVideo(const std::string& placement) {
    // No flush of its own: the placement only has to outlive the video, which the next flush covers.
    eng::KeyValueStore::getInstance()->setStringForKey("video_placement", placement);
    // Sent after the placement is stored, so a completion reported at once already finds it.
    invoke<void>("showRewardVideo", placement);
}

void PCTrackEvent(const char* eventName, const char* params) {
    // Building a std::string from a null pointer is undefined, so null is replaced before the
    // conversion.
    invoke<void>("trackEvent", std::string(eventName ? eventName : ""), std::string(params ? params : ""));
}

void PCShowFullscreenAd(const std::string& placement) {
    invoke<void>("showFullscreenAd", placement);
}

void PCShowBannerAd() {
    invoke<void>("showBannerAd");
}

void PCHideBannerAd() {
    invoke<void>("hideBannerAd");
}

void PCRateApp() {
    invoke<void>("rateApp");
}

void PCScheduleDailyRewardsNotification(int) {}

void PCStartPurchase(int product) {
    invoke<void>("startPurchase", product);
}

void PCTrackEventKochava(const std::string& eventName) {
    invoke<void>("trackEventKochava", eventName);
}

void PCRequestData() {
    invoke<void>("requestUserData");
}

void PCNotifyConsent(int accepted) {
    invoke<void>("notifyConsent", accepted);
}

void PCHapticFeedback(int level) {
    invoke<void>("hapticFeedback", level);
}

bool PCIsAdCapped(int kind, const std::string& placement) {
    // These types give the signature "(ILjava/lang/String;)Z", and a non-zero result becomes true.
    return invoke<bool>("isAdCapped", kind, placement);
}

void PCTrackFirebaseEvent(const std::string& eventName) {
    invoke<void>("trackFirebaseEvent", eventName);
}
