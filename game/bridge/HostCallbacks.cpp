/*
 * Turns the host's callbacks into changes of game state, custom events and calls through
 * BridgeLinks. Purchases and consent requests are written to the store here, a watched video
 * becomes an event for the running screens, and a banner's pixel height is scaled to design units
 * before it reaches the installed bar handler. Links may be uninstalled, so each is tested before
 * it is called.
 */
#include "game/bridge/HostCallbacks.h"

#include <string>
#include <utility>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/Achievements.h"
#include "game/bridge/BridgeLinks.h"
#include "game/core/GameEvents.h"
#include "game/core/ZGame.h"
#include "game/host/HostCalls.h"
#include "game/host/PersistedKeys.h"

namespace {

constexpr const char* kTag = "callback";

struct Product {
    int number;
    int coins;
    bool noAds;
    int achievement;  // -1: none
};

// Looked up by the number field, not by position, so the order of rows does not matter. The last
// column is an achievement completed in addition to the one every purchase earns.
constexpr Product kProducts[] = {
    {1, 100, false, -1}, {2, 250, true, -1},  {3, 750, true, -1},
    {4, 3000, true, 7},  {5, 15000, true, 8}, {6, 500, true, -1},
};
// The two sixes below are unrelated: this one is an achievement number, the next a product number.
constexpr int kAnyPurchaseAchievement = 6;
constexpr int kSpecialProduct = 6;

}  // namespace

BridgeLinks& BridgeLinks::get() {
    static BridgeLinks links;
    return links;
}

void handleIAPComplete(int product) {
    ZGame* game = ZGame::getInstance();
    game->setPurchasedUser(true);
    game->sendCustomEvent(events::kHideStoreDialog);
    // Runs before the product is looked up, so an unknown product still marks the purchaser,
    // closes the store and earns this achievement; only the coins, the advert switch and the
    // immediate commit depend on the table.
    PCCompleteAchievement(kAnyPurchaseAchievement);

    const Product* found = nullptr;
    for (const auto& p : kProducts) {
        if (p.number == product) found = &p;
    }
    if (!found) {
        ENG_LOGW(kTag, "purchase of unknown product %d: no coins credited", product);
        return;
    }
    // Saturates at the largest balance rather than wrapping negative.
    game->addCoins(found->coins, true);
    if (found->noAds) game->setNoAd();
    // A paid purchase is saved before anything else can happen.
    game->commitStore();
    // Zero would count as a real achievement number, hence the test against -1's side of zero.
    // This mark is set after the commit above and is saved by the flush that PCCompleteAchievement
    // schedules.
    if (found->achievement >= 0) PCCompleteAchievement(found->achievement);
    if (product == kSpecialProduct) PCTrackEvent("Special IAP", "");
}

void handleShowConsent() {
    auto* store = eng::KeyValueStore::getInstance();
    // Both flags are flushed before either route below is tried, so the request outlives the
    // process even if the screen never gets to open in this run.
    store->setBoolForKey(keys::kShowTerms.name, true);
    store->setBoolForKey(keys::kConsentDialogShown.name, true);
    store->flush();

    ZGame* game = ZGame::getInstance();
    if (game->gameStarted != 1) {
        // The splash opens the terms screen when it hands over.
        game->consentPending = 1;
        return;
    }
    if (const auto& termsScreen = BridgeLinks::get().termsScreen) {
        termsScreen();
    } else {
        // Recorded above: the terms screen opens at the next start.
        ENG_LOGW(kTag, "consent prompt: no terms screen is installed; it waits for the next launch");
    }
}

void handleVideoCompleted() {
    // The callback carries no placement, so the reward depends on the text stored under this key.
    // The match is exact and case-sensitive; any other text, an empty one included, only logs.
    const std::string placement = keys::readText(keys::kVideoPlacement);
    ZGame* game = ZGame::getInstance();
    if (placement == "ROLL_AGAIN") {
        game->sendCustomEvent(events::kRollAgain);
    } else if (placement == "10_MORE_COINS") {
        game->sendCustomEvent(events::k10Coins);
    } else if (placement == "REMOVE_LETTERS") {
        game->sendCustomEvent(events::kRemoveVideo);
        PCTrackEvent("Video Viewed REMOVE", "");
    } else if (placement == "EXPOSE_A_LETTER") {
        game->sendCustomEvent(events::kExposeVideo);
        PCTrackEvent("Video Viewed EXPOSE", "");
    } else {
        ENG_LOGW(kTag, "video completed for placement \"%s\": no reward", placement.c_str());
    }
}

// The upper bound is exclusive because the largest int, 2147483647, has no exact float: the
// nearest one is 2147483648, already too big. The lower bound is exact and therefore allowed.
bool truncateToInt(float value, int& out) {
    // Converting a float outside the int range (or NaN, which fails both tests) is undefined.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return false;
    out = static_cast<int>(value);
    return true;
}

// For example, a 100 px banner on a 2000 px frame with a visible height of 1136 gives 0.05 * 1136
// + 6 = 62.8, so 62. The formula is repeated in handleBannerAdLoaded and the two must stay in
// step.
int bannerBarHeight(int bannerHeightPx, float frameHeightPx, float visibleHeight) {
    if (!(frameHeightPx > 0.0f)) return 0;
    const float bar = static_cast<float>(bannerHeightPx) / frameHeightPx * visibleHeight + 6.0f;
    int height = 0;
    return truncateToInt(bar, height) ? height : 0;
}

void handleBannerAdLoaded(int passThrough, int bannerHeight) {
    eng::Director* director = eng::Director::getInstance();
    const float frameHeight = director->getFrameSize().height;
    const float visibleHeight = director->getVisibleSize().height;
    eng::Scene* scene = director->getRunningScene();
    if (!scene) return;
    eng::Node* layer = scene->getChildByName("z_layer");
    // Also while a transition runs: its scene has no screen layer of its own.
    const auto& bannerBar = BridgeLinks::get().bannerBar;
    if (!layer || !bannerBar) return;
    // Written as a negated comparison so that NaN is refused along with zero and negative heights,
    // before the division below.
    if (!(frameHeight > 0.0f)) {
        ENG_LOGW(kTag, "banner of %d px with no frame height yet: no bar", bannerHeight);
        return;
    }
    // Worked out here rather than through bannerBarHeight, whose 0 for an unusable result could
    // not be told from a real height; here that case logs and lays no bar.
    const float bar = static_cast<float>(bannerHeight) / frameHeight * visibleHeight + 6.0f;
    int barHeight = 0;
    if (!truncateToInt(bar, barHeight)) {
        ENG_LOGW(kTag, "banner of %d px on a %g px frame gives no usable bar; ignored", bannerHeight,
                 static_cast<double>(frameHeight));
        return;
    }
    bannerBar(layer, passThrough, barHeight);
}

void handleBannerAdLoadedFromHost(float passThrough, float bannerHeight) {
    int first = 0, height = 0;
    // Both values must convert before anything is forwarded, so one bad float drops the whole
    // call. 50.9 is passed on as 50.
    if (!truncateToInt(passThrough, first) || !truncateToInt(bannerHeight, height)) {
        ENG_LOGW(kTag, "banner callback with (%g, %g): not a pixel height; ignored",
                 static_cast<double>(passThrough), static_cast<double>(bannerHeight));
        return;
    }
    handleBannerAdLoaded(first, height);
}
