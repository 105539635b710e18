#pragma once
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "game/framework/HitList.h"

namespace eng {
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
}  // namespace eng
class ZGame;
class ZLabel;

// The menu that slides in from the right of a screen: buy coins, daily rewards, rate, more apps, sound and,
// once the player has been asked for advertising consent, the data settings. It sits just right of the
// 800-wide screen inside the screen's content layer and opening it slides that whole layer left by the
// menu's width. While it exists it takes every touch (ahead of the screen, behind open dialogs); a tap
// on the slid-away screen more than 10 units left of it closes it. A new menu is made for every opening.
class SideMenu : public eng::Layer {
public:
    enum Tag {
        kCloseTag = 0,
        kBuyCoinsTag = 1,
        kDailyRewardsTag = 2,
        kRateTag = 7,
        kMoreAppsTag = 8,
        kSoundTag = 9,
        kDataSettingsTag = 12
    };
    static constexpr int kTouchPriority = -12;
    static constexpr float kMenuWidth = 450;
    static constexpr float kSlideTime = 0.2f;
    // A tap left of the menu by more than this closes it.
    static constexpr float kCloseMargin = 10;

    // Builds the menu beside `parent`'s 800-wide area and adds it there; null if it cannot be built.
    static SideMenu* createSideMenu(eng::Layer* parent);
    // The menu's scale on a screen type.
    static float scaleForScreenType(int screenType);

    bool init(eng::Layer* parent);

private:
    // The base's argument-less init is not this class's way in; named here so it is not hidden.
    using eng::Layer::init;

public:
    // Opens the menu (slides the parent left); false, with no effect, when already open.
    bool show();
    // Closes the menu (slides the parent back) and removes it at the end; false when not open.
    bool hide();
    void handleClick(int tag);

    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override { return "SideMenu"; }

    bool isShown() const { return shown; }
    float getMenuScale() const { return menuScale; }
    const HitList& getItems() const { return items; }
    ZLabel* getSoundLabel() const { return soundLabel; }
    eng::Sprite* getSoundIcon() const { return soundIcon; }

protected:
    SideMenu();
    ~SideMenu() override;

    float topY = 0;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener;
    eng::RefPtr<eng::Node> touchedItem;
    ZGame* game = nullptr;
    eng::Sprite* soundIcon = nullptr;
    ZLabel* soundLabel = nullptr;
    float menuScale = 1;
    float menuWidth = kMenuWidth;
    float menuHeight = 0;
    bool shown = false;
    eng::Layer* parentLayer = nullptr;  // not owned: it owns the menu
    HitList items;

private:
    bool onTouchBegan(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void slideParentTo(float x, bool removeAfter);
};
