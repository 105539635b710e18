#include "game/screens/MoreAppsScene.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WebView.h"
#include "engine/scene/Scene.h"

namespace {

const char* const kTag = "MoreAppsScene";

}  // namespace

eng::Scene* MoreAppsScene::createScene() {
    auto* scene = eng::Scene::create();
    if (MoreAppsScene* layer = create()) scene->addChild(layer);
    return scene;
}

MoreAppsScene* MoreAppsScene::create() {
    auto* layer = new (std::nothrow) MoreAppsScene();
    if (!layer) return nullptr;
    if (!layer->init()) {
        ENG_LOGE(kTag, "the more-apps screen could not be built");
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

std::string MoreAppsScene::pageAddress() {
    // Both settings are checked when the build is configured: a host name and a package identifier,
    // neither of which needs escaping in a URL.
    return std::string("https://") + PICTURO_MORE_APPS_HOST + kPagePath + "?" + kAppQueryKey + "=" +
           PICTURO_APP_ID;
}

MoreAppsScene::MoreAppsScene() = default;

MoreAppsScene::~MoreAppsScene() = default;

bool MoreAppsScene::init() {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (!initWithColor(eng::Color4B(255, 255, 255, 255), visible.width, visible.height)) return false;

    webView = eng::WebView::create();
    // Shown while the screen runs (onEnter); the whole visible area, centred on it.
    webView->setVisible(false);
    webView->setFrame(eng::Rect(0, 0, visible.width, visible.height));
    webView->setScalesPageToFit(true);
    webView->setJavascriptInterfaceScheme(kScheme);
    webView->setOnJSCallback([this](const std::string& url) { onPageMessage(url); });
    webView->loadUrl(pageAddress());

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode code, eng::Event*) {
        if (code == eng::KeyCode::Back) handleBack();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void MoreAppsScene::onEnter() {
    eng::LayerColor::onEnter();
    if (webView && !leaving) webView->setVisible(true);
}

void MoreAppsScene::onExit() {
    eng::LayerColor::onExit();
    if (webView) webView->setVisible(false);
}

void MoreAppsScene::handleBack() {
    if (leaving) return;
    leaving = true;
    eng::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    // The page may send more messages before the pop takes effect: they must not pop a second scene.
    if (webView) webView->setOnJSCallback({});
    eng::Director::getInstance()->popScene();
}

void MoreAppsScene::onPageMessage(const std::string& url) {
    if (leaving) return;
    if (url.size() < kPrefixLength) {
        ENG_LOGW(kTag, "page message \"%s\" is shorter than \"%s:\"; ignored", url.c_str(), kScheme);
        return;
    }
    const std::string payload = url.substr(kPrefixLength);
    if (payload == kBackMessage) {
        handleBack();
        return;
    }
    // Anything else is a link to open outside the game; the opener refuses what is not a web or store
    // link, so a page cannot make the game run or open anything else.
    eng::UrlOpener::openUrl(payload);
}
