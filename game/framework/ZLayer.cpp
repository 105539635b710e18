#include "game/framework/ZLayer.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "game/bridge/BridgeLinks.h"
#include "game/core/GameEvents.h"
#include "game/core/ScreenClassification.h"
#include "game/core/ZGame.h"
#include "game/framework/FrameworkLinks.h"
#include "game/framework/ZDialog.h"

namespace {

const char* const kTag = "ZLayer";

// The dialogs the base layer opens itself, by the event that asks for them; compared in this order
// before anything reaches onNewCustomEvent.
struct HostedDialog {
    const char* event;
    FrameworkLinks::DialogFactory FrameworkLinks::*factory;
};
constexpr HostedDialog kHostedDialogs[] = {
    {events::kShowDailyRewards, &FrameworkLinks::dailyRewardsDialog},
    {events::kShowStoreDialog, &FrameworkLinks::storeDialog},
    {events::kDataSettings, &FrameworkLinks::dataSettingsDialog},
};

// A clickable's bounding box lives in its parent's space; the touch arrives in world space.
bool hits(eng::Node* node, eng::Vec2 world) {
    const eng::Node* parent = node->getParent();
    const eng::Vec2 p = parent ? parent->convertToNodeSpace(world) : world;
    return node->getBoundingBox().containsPoint(p);
}

// The host's banner callback finds the running screen by its node name; only a screen layer lays a bar.
void installBannerBarHandler() {
    BridgeLinks::get().bannerBar = [](eng::Node* zLayer, int passThrough, int barHeight) {
        auto* screen = dynamic_cast<ZLayer*>(zLayer);
        if (!screen) return false;
        screen->showBannerBlackBar(passThrough, barHeight);
        return true;
    };
}

}  // namespace

FrameworkLinks& FrameworkLinks::get() {
    static FrameworkLinks links;
    return links;
}

float ZLayer::scaleForScreenType(int type) {
    // The launch never gives another type; one set by hand gets the full-size layout.
    if (type < 0 || type > 4) return 1.0f;
    return screenTypeScales(type).screenLayer;
}

ZLayer::ZLayer()
    : game(ZGame::getInstance()),
      visibleHeight(eng::Director::getInstance()->getVisibleSize().height),
      screenType(game->getScreenType()) {
    layerScale = scaleForScreenType(screenType);
    // Installed with the first screen rather than at static initialisation, whose order across the
    // game's libraries is not defined.
    static const bool bannerHandlerInstalled = (installBannerBarHandler(), true);
    (void)bannerHandlerInstalled;
}

ZLayer::~ZLayer() = default;

bool ZLayer::init() {
    if (!eng::Layer::init()) return false;
    setContentSize({kContentWidth, visibleHeight});
    // This node carries the custom-event and key listeners and the banner bar. It must be the same
    // in onExit as in onEnter, or those listeners stay registered.
    listenerTarget = this;

    // Starts fully transparent; a shown dialog fades it to opacity 175 and a closing one back to
    // 0. The centred anchor and position make it cover the layer exactly.
    dialogHost = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0));
    dialogHost->setIgnoreAnchorPointForPosition(false);
    dialogHost->setAnchorPoint({0.5f, 0.5f});
    dialogHost->setContentSize({kContentWidth, visibleHeight});
    dialogHost->setPosition(kContentWidth / 2, visibleHeight * 0.5f);
    addChild(dialogHost, kDialogHostZOrder);
    return true;
}

void ZLayer::onEnter() {
    eng::Layer::onEnter();
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();

    touchListener = eng::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return onTouchBegan(t); };
    touchListener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { onTouchEnded(t); };
    dispatcher->addEventListenerWithFixedPriority(touchListener, kTouchPriority, this);

    auto* events = eng::EventListenerCustom::create(
        ZGame::CUSTOM_EVENT_CHANNEL, [this](eng::EventCustom* e) { onCustomEvent(e->getUserData()); });
    dispatcher->addEventListenerWithSceneGraphPriority(events, listenerTarget);

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode code, eng::Event*) {
        if (code == eng::KeyCode::Back) onBackKey();
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, listenerTarget);
}

void ZLayer::onExit() {
    eng::Layer::onExit();
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    if (touchListener) {
        dispatcher->removeEventListener(touchListener);
        touchListener.reset();
    }
    // Drops the custom-event and key listeners together, with anything else registered on that
    // node; the touch listener, added with a fixed priority, is removed separately above.
    dispatcher->removeEventListenersForTarget(listenerTarget);
}

bool ZLayer::onTouchBegan(eng::Touch* touch) {
    const eng::Vec2 location = touch->getLocation();
    // The first match in list order wins, so the earlier of two overlapping nodes takes the tap.
    // On a miss, returning false leaves the touch to other listeners.
    for (const auto& node : clickables) {
        if (hits(node, location)) {
            pressedNode = node;
            return true;
        }
    }
    pressedNode.reset();
    return false;
}

void ZLayer::onTouchEnded(eng::Touch* touch) {
    // A click needs the release inside the pressed node; sliding off cancels it.
    if (pressedNode && hits(pressedNode, touch->getLocation())) {
        // Keep the node alive through the handler even if it drops it from the list.
        eng::RefPtr<eng::Node> node = pressedNode;
        onClick(node);
    } else {
        pressedNode.reset();
    }
}

void ZLayer::onCustomEvent(void* userData) {
    if (!userData) {
        ENG_LOGW(kTag, "custom event without a name ignored");
        return;
    }
    // The sender's string lives only during the dispatch: copy it first.
    const std::string name = *static_cast<const std::string*>(userData);
    for (const HostedDialog& hosted : kHostedDialogs) {
        if (name != hosted.event) continue;
        const FrameworkLinks::DialogFactory& factory = FrameworkLinks::get().*hosted.factory;
        if (!factory) {
            ENG_LOGW(kTag, "%s: no %s is installed", name.c_str(), factory.what());
            return;
        }
        if (ZDialog* dialog = factory(dialogHost)) dialog->show();
        return;
    }
    onNewCustomEvent(name);
}

void ZLayer::onBackKey() {
    const auto& children = dialogHost->getChildren();
    if (!children.empty()) {
        // A dialog still playing its closing animation is also a child here and absorbs the key:
        // the base dismiss calls hide, which just returns false.
        if (auto* dialog = dynamic_cast<ZDialog*>(children.back())) {
            eng::RefPtr<ZDialog> keep(dialog);  // dismiss may replace the dialog before it returns
            dialog->dismiss();
            return;
        }
    }
    onBackButtonPressed();
}

void ZLayer::showBannerBlackBar(int /*first*/, int height) {
    // With no bar up, a height of 90 adds a black strip 90 high at the bottom and 0 does nothing;
    // with a bar up, 0 removes it.
    if (height >= 1 && !bannerBar) {
        bannerBar =
            eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), kContentWidth, static_cast<float>(height));
        bannerBar->setPosition(0, 0);
        listenerTarget->addChild(bannerBar, kBannerBarZOrder);
    } else if (bannerBar) {
        bannerBar->removeFromParentAndCleanup(true);
        bannerBar.reset();
    }
}

void ZLayer::onClick(eng::Node*) {}
void ZLayer::onNewCustomEvent(std::string) {}
void ZLayer::onBackButtonPressed() {}
