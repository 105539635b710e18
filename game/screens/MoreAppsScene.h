#pragma once
#include <memory>
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class Scene;
class WebView;
}  // namespace eng

// The maker's other apps: a full-screen web view on the more-apps page, pushed over the screen that
// opens it. The page talks back through links of the script-interface scheme: "quarvine:back" closes the
// screen, "quarvine:" followed by a link opens that link outside the game. The back key also closes it.
class MoreAppsScene : public eng::LayerColor {
public:
    static constexpr const char* kScheme = "quarvine";
    // "quarvine:" — a message's payload starts after it.
    static constexpr std::size_t kPrefixLength = 9;
    static constexpr const char* kBackMessage = "back";
    static constexpr const char* kPagePath = "/index1.html";
    static constexpr const char* kAppQueryKey = "app";

    // A scene holding a new more-apps screen (the scene alone if the screen cannot be built). Push it.
    static eng::Scene* createScene();
    static MoreAppsScene* create();
    // The page the screen shows: https, the more-apps host, "/index1.html", "app" = the package id.
    static std::string pageAddress();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override { return "MoreAppsScene"; }

    // Leaves the screen: its listeners go first, so no second key or message acts on it, then it pops.
    void handleBack();
    // A message from the page: the whole URL of the script-interface scheme.
    void onPageMessage(const std::string& url);

    eng::WebView* getWebView() const { return webView.get(); }

protected:
    MoreAppsScene();
    ~MoreAppsScene() override;

private:
    std::unique_ptr<eng::WebView> webView;
    bool leaving = false;
};
