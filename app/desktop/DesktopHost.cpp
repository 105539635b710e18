#include "app/desktop/DesktopHost.h"

#include <memory>
#include <utility>

#include "app/desktop/DesktopOverlay.h"
#include "app/desktop/HostCallbackRelay.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"

namespace {

constexpr const char* kTag = "DesktopHost";
constexpr const char* kBannerName = "desktop_banner";

int intArg(const HostCall& c, std::size_t i) {
    if (i < c.args.size())
        if (const int* v = std::get_if<int>(&c.args[i])) return *v;
    return 0;
}

std::string textArg(const HostCall& c, std::size_t i) {
    return i < c.args.size() ? hostArgText(c.args[i]) : std::string();
}

std::string argsText(const HostCall& c) {
    std::string s;
    for (const auto& a : c.args) s += (s.empty() ? "" : ", ") + hostArgText(a);
    return s;
}

// The packs of the simulated app store by product number, as the store picture sells them (6 is an offer
// a real host makes by itself).
std::string packText(int product) {
    static const char* const kPacks[] = {"100 coins",   "250 coins",    "750 coins",
                                         "3,000 coins", "15,000 coins", "500 coins"};
    if (product < 1 || product > 6) return "coin pack " + std::to_string(product);
    return std::string(kPacks[product - 1]) + " (pack " + std::to_string(product) + ")";
}

}  // namespace

DesktopHost::DesktopHost() : m_self(std::make_shared<DesktopHost*>(this)) {
    std::weak_ptr<DesktopHost*> self = m_self;
    eng::Director::getInstance()->addFrameStartHook([self] {
        if (auto s = self.lock(); s && *s) (*s)->deliver();
    });
}

DesktopHost::~DesktopHost() {
    *m_self = nullptr;
}

void DesktopHost::later(std::function<void()> callback) {
    m_pending.push_back(std::move(callback));
}

void DesktopHost::deliver() {
    // A screen sliding in is not the running scene yet: what the host reports waits until it is, as a
    // real host's answers come long after the screen asked.
    if (eng::Director::getInstance()->isInTransition()) return;
    // Callbacks queued while delivering wait for the next frame.
    std::vector<std::function<void()>> now;
    now.swap(m_pending);
    for (auto& cb : now) cb();
}

void DesktopHost::promptConsentIfNeeded() {
    if (eng::KeyValueStore::getInstance()->getBoolForKey("consent_dialog_shown", false)) return;
    ENG_LOGI(kTag, "asking for ad consent (first run on this data directory)");
    later([] { fireHostCallback(HostCallbackEvent("consent"), HostCallbackSource::Desktop); });
}

void DesktopHost::showBanner() {
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* scene = d->getRunningScene();
    // A screen asks for the banner as it enters, which may be while it slides in.
    if (auto* transition = dynamic_cast<eng::TransitionScene*>(scene)) scene = transition->getInScene();
    if (!scene) return;
    // The strip belongs to the scene it was laid on; a new screen asking for the banner gets its own.
    if (!scene->getChildByName(kBannerName)) {
        const eng::Size visible = d->getVisibleSize();
        const float h = static_cast<float>(kBannerHeightPx) / d->getFrameSize().height * visible.height;
        auto* banner = eng::LayerColor::create(eng::Color4B(250, 210, 60, 255), visible.width, h);
        auto* text =
            eng::Label::createWithTTF("Banner advert (simulated)", "ttf/Roboto-Bold.ttf", 28, eng::Size::ZERO,
                                      eng::TextHAlignment::Center, eng::TextVAlignment::Center);
        text->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        text->setPosition(visible.width / 2, h / 2);
        text->setTextColor(eng::Color4B(60, 40, 0, 255));
        banner->addChild(text);
        scene->addChild(banner, DesktopOverlay::kZOrder - 1, kBannerName);
    }
    m_bannerShown = true;
    // An advert network reports every banner it loads, so the screen asking for it lays its bar.
    later([] {
        fireHostCallback(HostCallbackEvent("banner", 0, 0, kBannerHeightPx), HostCallbackSource::Desktop);
    });
}

void DesktopHost::hideBanner() {
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
        if (eng::Node* banner = scene->getChildByName(kBannerName)) banner->removeFromParent();
    if (!m_bannerShown) return;
    m_bannerShown = false;
    later([] { fireHostCallback(HostCallbackEvent("banner"), HostCallbackSource::Desktop); });
}

int DesktopHost::call(const HostCall& c) {
    const std::string& m = c.method;
    if (m == "getPlatform") return 0;  // the desktop has no platform code of its own
    if (m == "isAdCapped") return 0;
    if (m == "showRewardVideo") {
        std::string placement = textArg(c, 0);
        DesktopOverlay::show(
            "Rewarded video", "A simulated video for \"" + placement + "\".",
            {{"Watch to the end",
              [this] {
                  later([] { fireHostCallback(HostCallbackEvent("video"), HostCallbackSource::Desktop); });
              }},
             {"Skip", {}}});
        return 0;
    }
    if (m == "showFullscreenAd") {
        DesktopOverlay::show("Advert", "A simulated full-screen advert (" + textArg(c, 0) + ").",
                             {{"Close", {}}});
        return 0;
    }
    if (m == "startPurchase") {
        int product = intArg(c, 0);
        DesktopOverlay::show("Coin store", "Buy " + packText(product) + "? Nothing is charged.",
                             {{"Buy",
                               [this, product] {
                                   later([product] {
                                       fireHostCallback(HostCallbackEvent("iap", product),
                                                        HostCallbackSource::Desktop);
                                   });
                               }},
                              {"Cancel", {}}});
        return 0;
    }
    if (m == "rateApp") {
        DesktopOverlay::show("Rate the app", "This is where the store's rating page would open.",
                             {{"Close", {}}});
        return 0;
    }
    if (m == "showAchievements") {
        DesktopOverlay::show("Achievements", "The platform's achievement view would open here.",
                             {{"Close", {}}});
        return 0;
    }
    if (m == "requestUserData") {
        DesktopOverlay::show("Your data", "A request for your personal data would be sent.", {{"Close", {}}});
        return 0;
    }
    if (m == "showBannerAd") {
        showBanner();
        return 0;
    }
    if (m == "hideBannerAd") {
        hideBanner();
        return 0;
    }
    // Analytics, achievements, haptics and consent answers: nothing to show.
    ENG_LOGD(kTag, "%s(%s)", m.c_str(), argsText(c).c_str());
    return 0;
}
