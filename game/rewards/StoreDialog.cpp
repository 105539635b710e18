#include "game/rewards/StoreDialog.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Renderer.h"
#include "engine/platform/Log.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/core/GameEvents.h"
#include "game/core/GameServices.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"

namespace {

constexpr const char* kClickSound = "sounds/Click.mp3";

// Positions in the panel (820 x 1080); the buy buttons in the store picture's own coordinates.
struct StoreLayout {
    static constexpr float kCloseX = 700, kCloseY = 970;
    static constexpr float kTitleX = 410, kTitleY = 970, kTitleSize = 60;
    static constexpr float kPictureX = 367.36f, kPictureY = 513;
    // The panel's centre as a fraction of the dialog host's height.
    static constexpr float kPanelY = 0.525f;
    // The buy buttons form one column; both ends of the column belong to it.
    static constexpr float kBuyMinX = 580, kBuyMaxX = 730;
};

// One row of packs: the product bought and its button's y range, open at both ends.
struct BuyRow {
    int product;
    float minY, maxY;
};
constexpr BuyRow kBuyRows[] = {
    {1, 40, 190}, {2, 210, 330}, {3, 350, 470}, {4, 490, 610}, {5, 630, 750},
};

// A node at scale 0 (the panel before its pop-in, or a store never shown) covers no point of the screen;
// its transform has no inverse.
bool invertible(const eng::Node* node) {
    const eng::AffineTransform t = node->getNodeToWorldTransform();
    return t.a * t.d - t.b * t.c != 0;
}

}  // namespace

StoreDialog* StoreDialog::createDialog(eng::LayerColor* host) {
    return createOn<StoreDialog>(host);
}

int StoreDialog::s_stores = 0;

StoreDialog::StoreDialog() {
    ++s_stores;
}

StoreDialog::~StoreDialog() {
    // The picture goes with the last store that shows it.
    if (--s_stores > 0) return;
    if (auto* textures = eng::TextureCache::peekInstance()) textures->removeTextureForKey(kPicture);
}

int StoreDialog::productAt(eng::Vec2 p) {
    using L = StoreLayout;
    if (p.x < L::kBuyMinX || p.x > L::kBuyMaxX) return 0;
    for (const BuyRow& row : kBuyRows) {
        if (p.y > row.minY && p.y < row.maxY) return row.product;
    }
    return 0;
}

bool StoreDialog::init(eng::LayerColor* host) {
    if (!ZDialog::init(host)) return false;
    using L = StoreLayout;
    panel->setPositionY(L::kPanelY * host->getContentSize().height);

    addCloseButton({L::kCloseX, L::kCloseY});
    addLabel("Buy Coins", L::kTitleSize, false, kTextColor, {L::kTitleX, L::kTitleY});

    // The picture (9 MB of pixels) is held only while a store is open: decoded as the dialog pops in and
    // dropped from the cache when it goes. Until it lands the store shows and sells nothing.
    storePicture = eng::Sprite::create();
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    if (eng::Texture* cached = textures->getTextureForKey(kPicture)) {
        storePicture->setTexture(cached);
    } else {
        const std::weak_ptr<bool> token = alive;
        textures->addImageAsync(kPicture, [this, token](eng::Texture* texture) {
            // A store closed before its picture landed: the picture must not stay behind in the cache.
            if (token.expired()) {
                if (s_stores == 0) eng::TextureCache::getInstance()->removeTextureForKey(kPicture);
                return;
            }
            if (texture) showPicture(texture);
        });
    }
    storePicture->setPosition(L::kPictureX, L::kPictureY);
    panel->addChild(storePicture);
    return true;
}

void StoreDialog::showPicture(eng::Texture* texture) {
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    std::size_t budget = kRendererBytesPerFrame;
    if (!renderer || renderer->prepareTexture(texture, budget)) {
        storePicture->setTexture(texture);
        return;
    }
    // A window's renderer makes its own copy of the picture a share a frame (making it whole on the frame
    // it is first drawn would take most of that frame); it shows once that is done, still in the pop-in.
    eng::RefPtr<eng::Texture> picture(texture);
    schedule(
        [this, picture](float) {
            eng::Renderer* r = eng::Director::getInstance()->getRenderer();
            std::size_t share = kRendererBytesPerFrame;
            if (r && !r->prepareTexture(picture, share)) return;
            storePicture->setTexture(picture);
            unschedule(kPictureUploadKey);
        },
        kPictureUploadKey);
}

void StoreDialog::onEnter() {
    ZDialog::onEnter();
    storeListener = eng::EventListenerTouchOneByOne::create();
    storeListener->setSwallowTouches(true);
    storeListener->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
        return onPictureTouchBegan(t->getLocation());
    };
    storeListener->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        onPictureTouchEnded(t->getLocation());
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        storeListener, kTouchPriority, this);
}

void StoreDialog::onExit() {
    if (storeListener) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(storeListener);
        storeListener.reset();
    }
    ZDialog::onExit();
}

bool StoreDialog::onPictureTouchBegan(eng::Vec2 world) const {
    if (!invertible(panel)) return false;
    return storePicture->getBoundingBox().containsPoint(panel->convertToNodeSpace(world));
}

void StoreDialog::onPictureTouchEnded(eng::Vec2 world) {
    if (!invertible(storePicture)) return;
    const int product = productAt(storePicture->convertToNodeSpace(world));
    if (product == 0) return;
    GameServices::get().playSound(kClickSound);
    PCStartPurchase(product);
}

void StoreDialog::onNewCustomEvent(std::string name) {
    if (name == events::kHideStoreDialog) hide();
}
