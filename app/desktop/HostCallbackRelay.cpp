/*
 * Hands a host callback first to the one observer slot, if it is filled, and then to the game
 * handler chosen by the event's text.
 */
#include "app/desktop/HostCallbackRelay.h"

#include <utility>

#include "engine/platform/Log.h"
#include "game/bridge/HostCallbacks.h"

namespace {
// A function-local static is built on first use, whatever the order of start-up in other files.
std::function<void(const HostCallbackEvent&, HostCallbackSource)>& observer() {
    static std::function<void(const HostCallbackEvent&, HostCallbackSource)> o;
    return o;
}
}  // namespace

void setHostCallbackObserver(std::function<void(const HostCallbackEvent&, HostCallbackSource)> o) {
    observer() = std::move(o);
}

void fireHostCallback(const HostCallbackEvent& e, HostCallbackSource source) {
    // Runs before the text is checked, so the observer hears unknown callbacks too.
    if (observer()) observer()(e, source);
    if (e.what == "video") {
        handleVideoCompleted();
    } else if (e.what == "consent") {
        handleShowConsent();
    } else if (e.what == "iap") {
        handleIAPComplete(e.product);
    } else if (e.what == "banner") {
        handleBannerAdLoadedFromHost(static_cast<float>(e.passThrough), static_cast<float>(e.height));
    } else {
        ENG_LOGW("picturo", "unknown host callback '%s'; ignored", e.what.c_str());
    }
}
