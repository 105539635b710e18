#pragma once
#include <string>

// Every outgoing call to the host layer. Each calls one static method of the host bridge class through
// the active Host and returns when that method returns; longer work on the host side (a video, a
// purchase, a consent prompt) reports back later through the host callbacks.
//
// With no host, or a host without the method, the call is logged and skipped: PCGetPlatform gives 0,
// PCIsAdCapped false.

int PCGetPlatform();
// Stores the placement under "video_placement" first: the completion callback maps it back to a reward.
void PCShowRewardVideo(const std::string& placement);
// `params` is the JSON text of ZGame::valueMapToJSONString, or "" (a null pointer is sent as "").
void PCTrackEvent(const char* eventName, const char* params);
void PCShowFullscreenAd(const std::string& placement);
void PCShowBannerAd();
void PCHideBannerAd();
void PCRateApp();
// Does nothing: daily-reward notifications are not scheduled natively.
void PCScheduleDailyRewardsNotification(int seconds);
// `product` is 1 to 5.
void PCStartPurchase(int product);
void PCTrackEventKochava(const std::string& eventName);
void PCRequestData();
// 1 = accepted, 0 = declined.
void PCNotifyConsent(int accepted);
// Strength level 1, 2 or 3.
void PCHapticFeedback(int level);
// `kind` 1 = full-screen, 2 = rewarded video. False when the host cannot be asked.
bool PCIsAdCapped(int kind, const std::string& placement);
void PCTrackFirebaseEvent(const std::string& eventName);
