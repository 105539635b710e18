#include "game/play/TopBar.h"

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/framework/Art.h"
#include "game/play/GameSceneLayout.h"

eng::LayerColor* addBackdropAndTopBar(eng::Node* parent, float height, float barHeight) {
    eng::Sprite* background = textureSprite("background.webp");
    background->setAnchorPoint({0.5f, 0});
    background->setPosition(400, 0);
    // The picture stands on the bottom edge and ends where the bar begins: with height 1200 and
    // barHeight 100 it is stretched to 1100.
    background->setScaleY((height - barHeight) / GameSceneMetrics::kBackgroundHeight);
    parent->addChild(background);

    auto* topBar = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), 800, barHeight);
    // Makes the top-centre anchor count, so the bar hangs down from `height`.
    topBar->setIgnoreAnchorPointForPosition(false);
    topBar->setAnchorPoint({0.5f, 1});
    topBar->setPosition(400, height);
    parent->addChild(topBar);
    eng::Sprite* shadow = frameSprite("top-bar-drop-shadow.png");
    shadow->setAnchorPoint({0.5f, 1});
    // Measured in the bar, so the shadow's top edge overlaps the bar's lowest 12 points.
    shadow->setPosition(400, 12);
    topBar->addChild(shadow);
    return topBar;
}
