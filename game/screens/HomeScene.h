#pragma once
#include <string>

#include "engine/base/Ref.h"
#include "game/framework/HitList.h"
#include "game/framework/ZLayer.h"

namespace eng {
class EventListenerTouchOneByOne;
class Layer;
class Scene;
class Sprite;
class Touch;
}  // namespace eng
class ZLabel;

// The home screen: the logo, play and store buttons, and four menu rows (daily rewards, rate the app,
// more apps, sound). It prepares the puzzle screen 0.3 s after it is entered, so play switches to it at
// once, and shows a badge on the daily-rewards row while a reward can be claimed. Back ends the game.
class HomeScene : public ZLayer {
public:
    enum Tag {
        kPlayTag = 1,
        kStoreTag = 2,
        kMoreAppsTag = 3,
        kSoundTag = 5,
        kDailyRewardsTag = 6,
        kRateTag = 9
    };
    static constexpr float kPrepareDelay = 0.3f;
    static constexpr float kTransitionTime = 0.2f;
    static constexpr int kTouchPriority = 19;

    // An empty scene with a new home screen (the scene alone if the screen cannot be built).
    static eng::Scene* createScene();
    static HomeScene* create();
    // Has the Director's renderer hold the background ready at the size this screen draws it, so its
    // first frame does not resample the picture; false while the background's own renderer copy is not
    // whole yet (ask again on a later frame). True with nothing to do (headless, no background).
    static bool prepareBackground();
    // Has the renderer hold the backdrop at the size `screen` draws it once in place.
    static void prepareBackgroundOf(eng::Node* screen);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override { return "HomeScene"; }

    void onClick(eng::Node* node) override;
    void onNewCustomEvent(std::string name) override;
    void onBackButtonPressed() override;

    // --- read access for tests and tools ---
    float getContentHeight() const { return contentHeight; }
    float getRowShift() const { return rowShift; }
    eng::Scene* getPreparedGameScene() const { return preparedGameScene; }
    eng::Layer* getContent() const { return content; }
    const HitList& getHomeButtons() const { return homeButtons; }
    eng::Sprite* getSoundIcon() const { return soundIcon; }
    eng::Sprite* getBadge() const { return badge; }
    ZLabel* getSoundLabel() const { return soundLabel; }

protected:
    HomeScene();
    ~HomeScene() override;

    float contentHeight = 0;
    float rowShift = 0;
    eng::RefPtr<eng::Scene> preparedGameScene;
    eng::Layer* content = nullptr;
    eng::RefPtr<eng::EventListenerTouchOneByOne> extraTouchListener;
    HitList homeButtons;
    eng::Sprite* soundIcon = nullptr;
    eng::Sprite* badge = nullptr;
    ZLabel* soundLabel = nullptr;

private:
    bool onExtraTouchBegan(eng::Touch* touch);
    void onExtraTouchEnded(eng::Touch* touch);
    void play();
    void showBadgeIfClaimable();
};
