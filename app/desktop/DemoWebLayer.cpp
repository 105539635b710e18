/*
 * Shows a web page over the full visible area and closes it on request. Messages from the page and
 * the back key both lead to the same close step, which pops the scene pushed by the demo.
 */
#include "app/desktop/DemoWebLayer.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WebView.h"
#include "engine/scene/Scene.h"

namespace {
constexpr const char* kScheme = "quarvine";
}

eng::Scene* DemoWebLayer::createScene(const std::string& url) {
    auto* scene = eng::Scene::create();
    if (auto* layer = create(url)) scene->addChild(layer);
    return scene;
}

DemoWebLayer* DemoWebLayer::create(const std::string& url) {
    auto* layer = new DemoWebLayer();
    // The layer has not been given to the autorelease pool yet, so a failed init must delete it
    // here.
    if (!layer->init(url)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Defined here because the header only declares WebView, and destroying the unique_ptr needs the
// full type.
DemoWebLayer::~DemoWebLayer() = default;

bool DemoWebLayer::init(const std::string& url) {
    const eng::Size size = eng::Director::getInstance()->getVisibleSize();
    if (!LayerColor::initWithColor(eng::Color4B(255, 255, 255, 255), size.width, size.height)) return false;
    m_view = eng::WebView::create();
    m_view->setFrame(eng::Rect(0, 0, size.width, size.height));
    m_view->setScalesPageToFit(true);
    m_view->setJavascriptInterfaceScheme(kScheme);
    m_view->setOnJSCallback([this](const std::string& message) { onMessage(message); });
    m_view->loadUrl(url);

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back) close();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void DemoWebLayer::onMessage(const std::string& url) {
    // Cuts off the scheme and its colon, 8 + 1 characters: "quarvine:back" leaves "back". The
    // message must start with that prefix.
    const std::string payload = url.substr(std::char_traits<char>::length(kScheme) + 1);
    if (payload == "back") {
        close();
        return;
    }
    ENG_LOGI("DemoWebLayer", "opening %s outside", payload.c_str());
    eng::UrlOpener::openUrl(payload);
}

void DemoWebLayer::close() {
    // A second request, such as the back key after the page's own "back", would otherwise pop the
    // scene underneath too.
    if (m_closing) return;
    m_closing = true;
    // The page goes at once; the layer with it when the scene is popped.
    m_view->setVisible(false);
    eng::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    eng::Director::getInstance()->popScene();
}
