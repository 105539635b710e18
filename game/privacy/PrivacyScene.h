#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "game/framework/ZLayer.h"

namespace eng {
class Scene;
class WebView;
}  // namespace eng

// The terms and ad-consent flow, one screen with two pages: first the terms of use, which the player
// must accept to go on (declining only shows a notice), then the consent to personalised advertising,
// where either answer is accepted, reported to the host and ends the flow on a new home screen. Each
// page is mostly a web view on a page of the data-request host, with a title above it, an explanation
// below it and two buttons at the bottom. The back key does nothing here.
class PrivacyScene : public ZLayer {
public:
    // A scene holding a new screen opened on the consent page (`consent` true) or on the terms page.
    // Run it with replaceScene (the splash, the data settings) or pushScene (a consent prompt in play).
    static eng::Scene* createScene(bool consent);

    // The HTTPS address of a page of the data-request host (a build setting), e.g. pageUrl("/license").
    static std::string pageUrl(const char* path);

    static constexpr const char* kTermsPath = "/license";
    static constexpr const char* kConsentPath = "/ad_consent";
    // The web views hand links of this scheme to the game, which opens them outside.
    static constexpr const char* kLinkScheme = "http";

    static constexpr const char* kTermsTitle = "Terms & Conditions";
    static constexpr const char* kConsentTitle = "Ad Consent";
    static constexpr const char* kTextA =
        "This app personalizes your advertising experience. Below is\n"
        "a list of partners we use to provide relevant advertising messages.";
    static constexpr const char* kTextB =
        "We want you to know how our service works and why we need your\n"
        "registration details. If you do not comply with these new terms we\n"
        "unfortunately cannot allow you to play the game. By agreeing,you\n"
        "confirm you are over the age of 16 and accept our Terms of Use.";
    static constexpr const char* kTextC =
        "By agreeing below, you are consenting to allow us to share your data\n"
        "with our advertising partners in order to provide you with personalized\n"
        "advertisements. I understand that I can withdraw my consent at any\n"
        "time from within the Data Settings of the game.";
    static constexpr const char* kDeclineMessage =
        "If you do not comply with these new terms, we unfortunately cannot allow you to play the game.";

    // Button names, which handleClick acts on.
    static constexpr const char* kTermsAccept = "terms_accept";
    static constexpr const char* kTermsDecline = "terms_decline";
    static constexpr const char* kAccept = "accept";
    static constexpr const char* kDecline = "decline";

    // Builds the terms page.
    void showTermsAndConditions();
    // Removes the terms page if it is shown (the dialog host stays), then builds the consent page.
    void showAdConsent();
    // The click handler of the four buttons, by the tapped widget's name.
    void handleClick(eng::Node* sender);

    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override { return "PrivacyScene"; }

    bool isConsentPage() const { return consent; }
    // The page's web view, or null before a page is built.
    eng::WebView* getWebView() const { return webView.get(); }

protected:
    PrivacyScene() = default;
    ~PrivacyScene() override;
    bool init(bool consentPage);

private:
    // The base's argument-less init is not this class's way in; named here so it is not hidden.
    using ZLayer::init;

private:
    // Adds a node of the current page, remembered so the page can be taken down again.
    void addPageNode(eng::Node* node);
    void addButton(const char* frame, const char* name, float x, float y);
    void addWebView(const char* path, float height, bool terms);
    // The consent answer: recorded, reported to the host, and the flow ends on a new home screen.
    void answerConsent(int accepted);

    bool consent = false;
    std::vector<eng::RefPtr<eng::Node>> pageNodes;
    std::unique_ptr<eng::WebView> webView;
};
