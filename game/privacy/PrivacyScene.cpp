#include "game/privacy/PrivacyScene.h"

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WebView.h"
#include "engine/scene/ImageButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/host/HostCalls.h"
#include "game/host/PersistedKeys.h"
#include "game/play/PlayLinks.h"

namespace {

constexpr const char* kTag = "PrivacyScene";
constexpr const char* kClickSound = "sounds/Click.mp3";

// Both pages, in design points of the 800-wide screen; H is the visible height. The bottom band
// (buttons and the text above them) is 0.11 H high, the top band (the title) 0.1 H.
struct PrivacyLayout {
    static constexpr float kCentreX = 400;
    static constexpr float kTopBand = 0.1f, kBottomBand = 0.11f;
    static constexpr float kTitleInBand = 0.65f;  // the title's distance from the top, in top bands
    static constexpr float kTitleSize = 66, kTextSize = 23;
    static constexpr float kTextAGap = 70;        // text A below the title
    static constexpr float kBottomTextY = 57.2f;  // above the bottom band
    static constexpr float kButtonYInBand = 0.5f;
    static constexpr float kDeclineX = 220, kAcceptX = 580;
    static constexpr float kWebX = 410, kWebWidth = 700;
    static constexpr float kWebAboveBand = 170;  // the web view's bottom edge above the bottom band
    static constexpr float kWebMargins = 210;    // height taken from between the bands
    static constexpr float kConsentWebShorter = 70;
    static constexpr eng::Color3B kTitleColor{77, 77, 77};
    static constexpr eng::Color3B kTextColor{106, 106, 106};
};
using L = PrivacyLayout;

eng::Label* boldLabel(const char* text, float size, eng::Color3B colour) {
    eng::Label* label = eng::Label::createWithTTF(text, "ttf/Roboto-Bold.ttf", size, eng::Size::ZERO,
                                                  eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setColor(colour);
    return label;
}

}  // namespace

eng::Scene* PrivacyScene::createScene(bool consent) {
    auto* scene = eng::Scene::create();
    auto* layer = new PrivacyScene();
    if (layer->init(consent)) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        ENG_LOGE(kTag, "the terms screen could not be built");
        delete layer;
    }
    return scene;
}

std::string PrivacyScene::pageUrl(const char* path) {
    // The build checks that the setting is a bare host name.
    return std::string("https://") + PICTURO_DATA_REQUEST_HOST + path;
}

PrivacyScene::~PrivacyScene() = default;

bool PrivacyScene::init(bool consentPage) {
    if (!ZLayer::init()) return false;
    consent = consentPage;
    if (consent)
        showAdConsent();
    else
        showTermsAndConditions();
    return true;
}

void PrivacyScene::addPageNode(eng::Node* node) {
    addChild(node);
    pageNodes.emplace_back(node);
}

void PrivacyScene::addButton(const char* frame, const char* name, float x, float y) {
    eng::ImageButton* button = eng::ImageButton::create(frame);
    button->setName(name);
    button->setPosition(x, y);
    button->setTouchEnabled(true);
    button->addClickEventListener([this](eng::ImageButton* sender) { handleClick(sender); });
    addPageNode(button);
}

void PrivacyScene::addWebView(const char* path, float height, bool terms) {
    const float H = visibleHeight;
    webView = eng::WebView::create();
    webView->setScalesPageToFit(true);
    webView->setBackgroundTransparent(true);
    // Anchored at the middle of its bottom edge.
    webView->setFrame(
        eng::Rect(L::kWebX - L::kWebWidth / 2, L::kBottomBand * H + L::kWebAboveBand, L::kWebWidth, height));
    // Shown only while the screen runs: a screen pushed over this one must not have the page on top.
    webView->setVisible(isRunning());
    webView->setJavascriptInterfaceScheme(kLinkScheme);
    // Links to outside pages open in the system's browser, checked by the opener; the page stays.
    webView->setOnJSCallback([](const std::string& url) {
        if (!eng::UrlOpener::openUrl(url)) ENG_LOGW(kTag, "link \"%s\" not opened", url.c_str());
    });
    if (terms) webView->setOnDidFinishLoading([](const std::string&) {});
    webView->loadUrl(pageUrl(path));
}

void PrivacyScene::showTermsAndConditions() {
    const float H = visibleHeight;
    addPageNode(eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), kContentWidth, H));

    eng::Label* title = boldLabel(kTermsTitle, L::kTitleSize, L::kTitleColor);
    title->setPosition(L::kCentreX, H - L::kTitleInBand * (L::kTopBand * H));
    addPageNode(title);

    addWebView(kTermsPath, H - L::kTopBand * H - L::kBottomBand * H - L::kWebMargins, true);

    eng::Label* text = boldLabel(kTextB, L::kTextSize, L::kTextColor);
    text->setPosition(L::kCentreX, L::kBottomBand * H + L::kBottomTextY);
    addPageNode(text);

    const float buttonY = L::kButtonYInBand * (L::kBottomBand * H);
    addButton("decline.png", kTermsDecline, L::kDeclineX, buttonY);
    addButton("rounded_accept.png", kTermsAccept, L::kAcceptX, buttonY);
}

void PrivacyScene::showAdConsent() {
    // Every node of the terms page goes, with its actions and listeners; the dialog host stays, since
    // the base's back-key handling keeps using it.
    for (const auto& node : pageNodes) node->removeFromParentAndCleanup(true);
    pageNodes.clear();
    webView.reset();
    consent = true;

    const float H = visibleHeight;
    addPageNode(eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), kContentWidth, H));

    eng::Label* title = boldLabel(kConsentTitle, L::kTitleSize, L::kTitleColor);
    const float titleY = H - L::kTitleInBand * (L::kTopBand * H);
    title->setPosition(L::kCentreX, titleY);
    addPageNode(title);

    eng::Label* explanation = boldLabel(kTextA, L::kTextSize, L::kTextColor);
    explanation->setPosition(L::kCentreX, titleY - L::kTextAGap);
    addPageNode(explanation);

    addWebView(kConsentPath,
               H - L::kTopBand * H - L::kBottomBand * H - L::kWebMargins - L::kConsentWebShorter, false);

    eng::Label* text = boldLabel(kTextC, L::kTextSize, L::kTextColor);
    text->setPosition(L::kCentreX, L::kBottomBand * H + L::kBottomTextY);
    addPageNode(text);

    const float buttonY = L::kButtonYInBand * (L::kBottomBand * H);
    addButton("decline.png", kDecline, L::kDeclineX, buttonY);
    addButton("rounded_accept.png", kAccept, L::kAcceptX, buttonY);
}

void PrivacyScene::handleClick(eng::Node* sender) {
    if (!sender) return;
    const std::string name = sender->getName();
    if (name == kTermsAccept) {
        game->playSound(kClickSound);
        game->scheduleStoreFlush();
        showAdConsent();
    } else if (name == kTermsDecline) {
        game->playSound(kClickSound);
        eng::MessageBox::message(kDeclineMessage, "");
    } else if (name == kAccept) {
        game->playSound(kClickSound);
        answerConsent(1);
    } else if (name == kDecline) {
        game->playSound(kClickSound);
        answerConsent(0);
    }
}

void PrivacyScene::answerConsent(int accepted) {
    eng::KeyValueStore::getInstance()->setBoolForKey(keys::kShowTerms.name, false);
    // Committed soon after, so the answer outlives a game closed right away: otherwise the next start
    // could ask again although the host has the answer.
    game->scheduleStoreFlush();
    PCNotifyConsent(accepted);
    // The game starts afresh at home: a screen this one was pushed over (the puzzle screen under a
    // consent prompt) is released, not left below on the stack to wake up later.
    const auto& home = PlayLinks::get().homeScene;
    if (!home) {
        ENG_LOGW(kTag, "no home screen is installed; the answer stays on the terms screen");
        return;
    }
    eng::Director::getInstance()->replaceSceneStack(home());
}

void PrivacyScene::onEnter() {
    ZLayer::onEnter();
    if (webView) webView->setVisible(true);
}

void PrivacyScene::onExit() {
    ZLayer::onExit();
    if (webView) webView->setVisible(false);
}
