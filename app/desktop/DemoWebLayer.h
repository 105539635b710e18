#pragma once
#include <memory>
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class Scene;
class WebView;
}  // namespace eng

// The engine demo's web page: a full-screen web view on the more-apps host's page, pushed over the
// demo. The page's "quarvine:back" (and the back key) pops it; any other "quarvine:<link>" opens the
// link outside the game, as the game's own web screens do.
class DemoWebLayer : public eng::LayerColor {
public:
    static eng::Scene* createScene(const std::string& url);
    static DemoWebLayer* create(const std::string& url);
    bool init(const std::string& url);
    ~DemoWebLayer() override;
    std::string getDescription() const override { return "DemoWebLayer"; }

    eng::WebView* webView() const { return m_view.get(); }

private:
    void onMessage(const std::string& url);
    void close();
    std::unique_ptr<eng::WebView> m_view;
    bool m_closing = false;
};
