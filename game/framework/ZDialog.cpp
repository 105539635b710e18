#include "game/framework/ZDialog.h"

#include <algorithm>

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/core/ScreenClassification.h"
#include "game/core/ZGame.h"
#include "game/framework/Art.h"
#include "game/framework/ZLabel.h"

namespace {

const char* const kTag = "ZDialog";

}  // namespace

float ZDialog::scaleForScreenType(int type) {
    // The launch never gives another type; one set by hand gets the full-size layout.
    if (type < 0 || type > 4) return 1.0f;
    return screenTypeScales(type).dialog;
}

ZDialog::ZDialog() : game(ZGame::getInstance()) {
    dialogScale = scaleForScreenType(game->getScreenType());
}

ZDialog::~ZDialog() = default;

bool ZDialog::init(eng::LayerColor* host, eng::Size panelSize) {
    if (!eng::Layer::init()) return false;
    if (!host) {
        ENG_LOGE(kTag, "a dialog needs a host");
        return false;
    }

    // At most one dialog per host: the one on top goes at once, without its closing animation.
    const auto& children = host->getChildren();
    if (!children.empty()) {
        if (auto* previous = dynamic_cast<ZDialog*>(children.back())) {
            // It is closed now: a later hide() from its own handler must not fade the host, which the
            // new dialog darkens, nor play the closing sound.
            previous->shown = false;
            previous->removeFromParentAndCleanup(true);
        }
    }

    dialogHost = host;
    const eng::Size hostSize = host->getContentSize();
    setContentSize(hostSize);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});

    panel = eng::NineSliceSprite::create(kPanelImage);
    panel->setPreferredSize(panelSize);
    panel->setScale(0);
    panel->setPosition(hostSize.width / 2, hostSize.height / 2);
    addChild(panel);

    setPosition(hostSize.width / 2, hostSize.height / 2);
    host->addChild(this);
    return true;
}

float ZDialog::shownScale() const {
    // Read when shown, not when built: a dialog may give its panel its own size after ZDialog::init.
    float scale = dialogScale;
    if (!panel || !dialogHost) return scale;
    const eng::Size room = dialogHost->getContentSize();
    const eng::Size size = panel->getContentSize();
    if (size.width > 0 && size.width * scale > room.width)
        scale = std::max(0.0f, room.width - 2 * kScreenMargin) / size.width;
    if (size.height > 0 && size.height * scale > room.height)
        scale = std::min(scale, std::max(0.0f, room.height - 2 * kScreenMargin) / size.height);
    return scale;
}

bool ZDialog::show() {
    if (shown) return false;
    game->playSound(kShowSound);
    shown = true;
    const float scale = shownScale();
    runPanelAnimation(eng::Sequence::create({eng::ScaleTo::create(kPopGrowTime, kPopOvershoot * scale),
                                             eng::ScaleTo::create(kPopSettleTime, scale)}));
    runHostFade(kHostShowFadeTime, kHostShownOpacity);
    return true;
}

bool ZDialog::hide() {
    if (!shown) return false;
    shown = false;
    runPanelAnimation(eng::Sequence::create(
        {eng::ScaleTo::create(kCloseTime, 0), eng::CallFunc::create([this] { finishHiding(); })}));
    runHostFade(kHostHideFadeTime, 0);
    game->playSound(kHideSound);
    return true;
}

void ZDialog::finishHiding() {
    // Removal drops the host's reference, the last one; stay alive until this call-back has returned.
    retain();
    onDialogDidHide();
    removeFromParentAndCleanup(true);
    release();
}

void ZDialog::runPanelAnimation(eng::Action* animation) {
    // Opening and closing interrupt each other: a dialog shown again while it closes must not be
    // removed by the closing animation it interrupted.
    panel->stopActionByTag(kPanelActionTag);
    animation->setTag(kPanelActionTag);
    panel->runAction(animation);
}

void ZDialog::runHostFade(float duration, uint8_t opacity) {
    dialogHost->stopActionByTag(kHostFadeActionTag);
    auto* fade = eng::FadeTo::create(duration, opacity);
    fade->setTag(kHostFadeActionTag);
    dialogHost->runAction(fade);
}

eng::Node* ZDialog::clickableAt(eng::Vec2 world) const {
    for (const auto& node : clickables) {
        if (panelContains(node, world)) return node;
    }
    return nullptr;
}

bool ZDialog::panelContains(const eng::Node* node, eng::Vec2 world) const {
    // A panel at scale 0 (before the pop-in's first step, or a dialog never shown) covers no point of the
    // screen; its transform has no inverse, and the engine's fallback would map the screen onto the panel
    // one to one, so a tap could reach a button that is not drawn.
    const eng::AffineTransform t = panel->getNodeToWorldTransform();
    if (t.a * t.d - t.b * t.c == 0) return false;
    return node->getBoundingBox().containsPoint(panel->convertToNodeSpace(world));
}

void ZDialog::onEnter() {
    eng::Layer::onEnter();
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();

    touchListener = eng::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
        pressedNode = clickableAt(t->getLocation());
        return true;  // modal: nothing beneath an attached dialog gets the touch
    };
    touchListener->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        if (pressedNode && panelContains(pressedNode, t->getLocation())) {
            // A click may open another dialog on this host, which removes (and so releases) this one
            // while onClick still runs: keep both the dialog and the node alive until it returns.
            eng::RefPtr<ZDialog> self(this);
            eng::RefPtr<eng::Node> node = pressedNode;
            onClick(node);
        }
    };
    dispatcher->addEventListenerWithFixedPriority(touchListener, kTouchPriority, this);

    auto* events = eng::EventListenerCustom::create(ZGame::CUSTOM_EVENT_CHANNEL, [this](eng::EventCustom* e) {
        if (!e->getUserData()) {
            ENG_LOGW(kTag, "custom event without a name ignored");
            return;
        }
        eng::RefPtr<ZDialog> self(this);  // as for a click: the handler may replace this dialog
        onNewCustomEvent(*static_cast<const std::string*>(e->getUserData()));
    });
    dispatcher->addEventListenerWithSceneGraphPriority(events, panel);
}

void ZDialog::onExit() {
    eng::Layer::onExit();
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    if (touchListener) {
        dispatcher->removeEventListener(touchListener);
        touchListener.reset();
    }
    dispatcher->removeEventListenersForTarget(panel);
}

eng::Sprite* ZDialog::addCloseButton(eng::Vec2 at) {
    return addButton(kCloseFrame, at, kCloseTag, "close");
}

eng::Sprite* ZDialog::addButton(const char* frame, eng::Vec2 at, int tag, const char* name) {
    eng::Sprite* button = frameSprite(frame);
    button->setPosition(at);
    button->setTag(tag);
    if (name) button->setName(name);
    panel->addChild(button);
    clickables.emplace_back(button);
    return button;
}

ZLabel* ZDialog::addTextButton(const std::string& text, float textSize, eng::Vec2 at, int tag) {
    auto* button = eng::NineSliceSprite::create(kTextButtonImage);
    button->setPreferredSize({kTextButtonWidth, kTextButtonHeight});
    button->setPosition(at);
    button->setColor(kTextButtonTint);
    button->setTag(tag);
    panel->addChild(button);
    clickables.emplace_back(button);
    return addLabel(text, textSize, false, eng::Color3B::BLACK, at);
}

ZLabel* ZDialog::addLabel(const std::string& text, float size, bool bold, eng::Color3B color, eng::Vec2 at,
                          float width) {
    ZLabel* label = ZLabel::create(text, size, bold);
    if (width > 0) label->setWidth(width);
    label->setColor(color);
    label->setPosition(at);
    panel->addChild(label);
    return label;
}

void ZDialog::onClick(eng::Node* node) {
    if (node->getTag() == kCloseTag) hide();
}

void ZDialog::onNewCustomEvent(std::string) {}
void ZDialog::onDialogDidHide() {}

void ZDialog::dismiss() {
    hide();
}
