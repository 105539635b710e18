#include "game/screens/SideMenu.h"

#include <algorithm>
#include <new>

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/platform/Log.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/GameEvents.h"
#include "game/core/ScreenClassification.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/framework/ZLayer.h"
#include "game/host/HostCalls.h"
#include "game/host/PersistedKeys.h"
#include "game/play/PlayLinks.h"
#include "game/screens/MenuRows.h"
#include "game/screens/MoreAppsScene.h"

namespace {

const char* const kTag = "SideMenu";

// Distances in the menu's own unscaled units. The background is wider than the menu's 450 units;
// the slide uncovers just those 450, whatever the scale.
struct Layout {
    static constexpr float kScreenWidth = 800;
    static constexpr float kBackgroundWidth = 800, kBackgroundHeight = 2400;
    static constexpr float kTopMargin = 50, kTopMarginExtraType0 = 80;
    static constexpr float kCloseX = 30, kCloseDy = 70, kCloseBelowTop = 50;
    static constexpr MenuRows::Geometry kRow{.iconX = 60, .textX = 110, .hitX = 40, .hitWidth = 360};
};

// The rows below the close button, by their distance under T.
struct Item {
    // The number handed to handleClick() when the row is tapped, so it must match a case there.
    int tag;
    const char* icon;
    const char* text;
    float belowTop;
    const char* name;  // for the automation
};
constexpr Item kBuyCoins{SideMenu::kBuyCoinsTag, "menu-buycoins.png", "Buy Coins", 100, "buy_coins"};
constexpr Item kDailyRewards{SideMenu::kDailyRewardsTag, "menu-daily-rewards.png", "Daily Rewards", 205,
                             "daily_rewards"};
constexpr Item kRate{SideMenu::kRateTag, "menu-rate-app.png", "Rate The App", 310, "rate"};
constexpr Item kMoreApps{SideMenu::kMoreAppsTag, "menu-moreapp.png", "More Apps", 415, "more_apps"};
// The sound row has no Item because its icon and text depend on the setting. Its 520 keeps the
// 105-unit step between rows (415, 520, 625), which leaves 25 units between hit areas 80 high.
constexpr float kSoundBelowTop = 520;
constexpr Item kDataSettings{SideMenu::kDataSettingsTag, "data-settings.png", "Data Settings", 625,
                             "data_settings"};

constexpr const char* kOpenSound = "sounds/SideBar_Open.mp3";
constexpr const char* kCloseSound = "sounds/SideBar_Close.mp3";
constexpr int kHapticLevel = 1;
// Tags the slide on the parent layer, which is the screen's: a value its own actions do not use.
constexpr int kSlideActionTag = 888;

}  // namespace

SideMenu* SideMenu::createSideMenu(eng::Layer* parent) {
    auto* menu = new (std::nothrow) SideMenu();
    if (!menu) return nullptr;
    // init() can fail only before it adds the menu to the parent, so the delete below cannot leave
    // the parent with a dangling child. A later failure return would break that.
    if (!menu->init(parent)) {
        ENG_LOGE(kTag, "the side menu could not be built");
        delete menu;
        return nullptr;
    }
    // The parent holds it now; the pool drops the creation's reference at the end of the frame.
    menu->autorelease();
    return menu;
}

float SideMenu::scaleForScreenType(int screenType) {
    // A type set by hand outside 0..4 gets the full-size menu.
    if (screenType < 0 || screenType > 4) return 1.0f;
    return screenTypeScales(screenType).sideMenu;
}

// The scale is set here because init() applies it to the node and show() computes the slide from
// it.
SideMenu::SideMenu() : game(ZGame::getInstance()) {
    menuScale = scaleForScreenType(game->getScreenType());
}

SideMenu::~SideMenu() = default;

bool SideMenu::init(eng::Layer* parent) {
    if (!parent || !eng::Layer::init()) return false;
    setTag(PlayLinks::kSideMenuTag);
    menuHeight = parent->getContentSize().height;
    setContentSize({menuWidth, menuHeight});
    parentLayer = parent;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0, 1});
    setPosition(Layout::kScreenWidth, menuHeight);
    setScale(menuScale);

    eng::Texture* backgroundTexture = eng::TextureCache::getInstance()->addImage("background.webp");
    eng::Sprite* background =
        backgroundTexture ? eng::Sprite::createWithTexture(backgroundTexture) : eng::Sprite::create();
    background->setAnchorPoint({0, 1});
    background->setPosition(0, menuHeight);
    background->setContentSize({Layout::kBackgroundWidth, Layout::kBackgroundHeight});
    addChild(background);

    parent->addChild(this);

    const float T = parent->getContentSize().height - Layout::kTopMargin -
                    (game->getScreenType() == 0 ? Layout::kTopMarginExtraType0 : 0);
    topY = T;

    eng::Sprite* close = eng::Sprite::createWithSpriteFrameName("side-menu-close.png");
    if (!close) close = eng::Sprite::create();
    // 70 above T lies above the screen's top edge on every type but 0; there the button comes down to
    // the height of the screen's top-bar buttons, so it can be seen and tapped.
    close->setPosition(Layout::kCloseX, std::min(T + Layout::kCloseDy, menuHeight - Layout::kCloseBelowTop));
    close->setTag(kCloseTag);
    close->setName("close");
    addChild(close);
    items.add(close);

    for (const Item& item : {kBuyCoins, kDailyRewards, kRate, kMoreApps}) {
        items.add(
            MenuRows::add(this, Layout::kRow, item.icon, item.text, T - item.belowTop, item.tag, item.name)
                .hitArea);
    }
    const bool soundOn = game->isSoundEnabled();
    const MenuRows::Row sound =
        MenuRows::add(this, Layout::kRow, MenuRows::soundIconFrame(soundOn), MenuRows::soundText(soundOn),
                      T - kSoundBelowTop, kSoundTag, "sound");
    soundIcon = sound.icon;
    soundLabel = sound.label;
    items.add(sound.hitArea);

    // Offered once the host has asked the player for advertising consent on this device.
    if (keys::readBool(keys::kConsentDialogShown)) {
        const Item& d = kDataSettings;
        items.add(MenuRows::add(this, Layout::kRow, d.icon, d.text, T - d.belowTop, d.tag, d.name).hitArea);
    }
    return true;
}

void SideMenu::onEnter() {
    eng::Layer::onEnter();
    // Each entry makes a new listener and onExit() drops it, so leaving and entering again does
    // not leave two listeners answering one touch.
    touchListener = eng::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return onTouchBegan(t); };
    touchListener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { onTouchEnded(t); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        touchListener, kTouchPriority, this);
}

void SideMenu::onExit() {
    eng::Layer::onExit();
    if (touchListener) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
        touchListener.reset();
    }
}

bool SideMenu::onTouchBegan(eng::Touch* touch) {
    // Remembers what was under the finger at the start; the tap counts only if it also ends there.
    // The point is converted to menu space because the menu moves with the sliding parent and is
    // scaled.
    touchedItem = items.pick(convertToNodeSpace(touch->getLocation()));
    // Every touch is the menu's while it exists, also over the slid-away screen.
    return true;
}

void SideMenu::onTouchEnded(eng::Touch* touch) {
    const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
    // Held through the handler: an item may close and free the menu.
    eng::RefPtr<SideMenu> keep(this);
    // Moved to a local and cleared first, so the handler runs with no touch pending and the node
    // stays alive until it returns.
    eng::RefPtr<eng::Node> item = touchedItem;
    touchedItem.reset();
    if (HitList::contains(item, p)) {
        // Reached only when the touch ends on the item it began on. Otherwise only the end point
        // matters: a drag from a row to x -11 closes the menu, while a release at x -5 does
        // nothing. The margin is in menu units, so 10 is 8 of the parent's at scale 0.8.
        handleClick(item->getTag());
    } else if (p.x < -kCloseMargin) {
        hide();
    }
}

void SideMenu::slideParentTo(float x, bool removeAfter) {
    if (!parentLayer) return;
    // The target is absolute, not a step, so a slide that starts halfway still ends exactly at x.
    // Only x changes; y stays at its present value.
    const eng::Vec2 target(x, parentLayer->getPositionY());
    // A close that starts while the menu is still opening takes over from the opening slide.
    parentLayer->stopActionByTag(kSlideActionTag);
    eng::Action* slide = nullptr;
    if (removeAfter) {
        // The callback holds a reference, so the menu outlives the slide even if something else
        // removes it from the parent first.
        eng::RefPtr<SideMenu> self(this);
        slide = eng::Sequence::create({eng::MoveTo::create(kSlideTime, target), eng::CallFunc::create([self] {
                                           // With clean-up, so its listener goes too.
                                           self->removeFromParentAndCleanup(true);
                                       })});
    } else {
        slide = eng::MoveTo::create(kSlideTime, target);
    }
    // Without the tag, the next call could not find and stop this slide, and two moves would pull
    // the layer at once.
    slide->setTag(kSlideActionTag);
    parentLayer->runAction(slide);
}

bool SideMenu::show() {
    if (shown) return false;
    shown = true;
    // Left by the scaled width: -450 at scale 1, -360 at 0.8. If the menu is just closing, this
    // stops that slide and with it the pending removal.
    slideParentTo(-(menuScale * menuWidth), false);
    game->playSound(kOpenSound);
    PCHapticFeedback(kHapticLevel);
    return true;
}

bool SideMenu::hide() {
    // The flag drops as soon as closing starts, so a second tap during the slide neither restarts
    // it nor repeats the sound.
    if (!shown) return false;
    shown = false;
    slideParentTo(0, true);
    game->playSound(kCloseSound);
    PCHapticFeedback(kHapticLevel);
    return true;
}

void SideMenu::handleClick(int tag) {
    using A = MenuRows::Action;
    static constexpr MenuRows::TaggedAction kRows[] = {
        {kBuyCoinsTag, A::Store}, {kDailyRewardsTag, A::DailyRewards},
        {kRateTag, A::Rate},      {kMoreAppsTag, A::MoreApps},
        {kSoundTag, A::Sound},    {kDataSettingsTag, A::DataSettings},
    };
    if (tag == kCloseTag) {
        hide();
        return;
    }
    MenuRows::runTagged(tag, kRows, *game, soundIcon, soundLabel);
}
