#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/host/Host.h"

// The host layer of the desktop window, simulated so that every flow of the game can be played:
// adverts, purchases, the rating page, the achievement view and the data request show as overlays
// (DesktopOverlay); a banner is a strip at the bottom of the screen; analytics, haptics and consent
// answers go to the log. Callbacks (a video watched, a purchase made, a banner loaded, the consent
// prompt) reach the game on the main thread at the start of a frame, never inside the call that
// caused them, as a real host delivers them.
class DesktopHost : public Host {
public:
    // Registers the frame-start hook that delivers the callbacks.
    DesktopHost();
    ~DesktopHost() override;

    int call(const HostCall& call) override;

    // The consent service of a real host asks a player who has not been asked yet; call after launch.
    void promptConsentIfNeeded();

    // The banner's height in frame pixels.
    static constexpr int kBannerHeightPx = 150;

private:
    void later(std::function<void()> callback);
    void deliver();
    void showBanner();
    void hideBanner();

    std::vector<std::function<void()>> m_pending;
    bool m_bannerShown = false;
    // Cleared by the destructor, so a hook outliving this host does nothing.
    std::shared_ptr<DesktopHost*> m_self;
};
