#pragma once
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "game/framework/HitList.h"
#include "game/framework/ZLayer.h"

namespace eng {
class EventListenerTouchOneByOne;
class Layer;
class Scene;
class Touch;
}  // namespace eng
class ZLabel;

// The closing screen once every puzzle is solved: the puzzle screen's top bar (back, coins, menu) over a
// panel that congratulates the player and offers rate, more apps and the two share buttons. Every later
// attempt to play comes here again, since the puzzle index stays past the last puzzle.
class GameCompletedScene : public ZLayer {
public:
    enum Tag {
        kBackTag = 1,
        kMenuTag = 2,
        kCoinsTag = 3,
        kRateTag = 4,
        kFacebookTag = 5,
        kTwitterTag = 6,
        kMoreAppsTag = 7
    };
    // Ahead of the base layer's listener, so the panel buttons are taken first.
    static constexpr int kTouchPriority = 19;
    static constexpr int kCompletedAchievement = 14;

    // A scene holding a new closing screen (no name: the banner bar is the puzzle screen's alone); the
    // scene holds no layer when it fails.
    static eng::Scene* createScene();
    // The screen, built and autoreleased; null when init fails.
    static GameCompletedScene* create();

    ~GameCompletedScene() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool init() override;
    void onClick(eng::Node* node) override;
    void onNewCustomEvent(std::string name) override;
    void onBackButtonPressed() override;
    std::string getDescription() const override { return "GameCompletedScene"; }

    // The share page for a network: its address prefix followed by the game's link, percent-encoded.
    static std::string shareUrl(const std::string& pagePrefix, const std::string& gameLink);

    // --- read access for tests and tools ---
    eng::Layer* getContentLayer() const { return contentLayer; }
    eng::Layer* getPanel() const { return panel; }
    ZLabel* getCoinLabel() const { return coinLabel; }
    const std::vector<eng::RefPtr<eng::Node>>& getPanelButtons() const { return panelButtons.nodes(); }
    float getPanelCentreY() const { return panelCentreY; }
    float getPanelHeight() const { return panelHeight; }

private:
    GameCompletedScene();
    bool onPanelTouchBegan(eng::Touch* touch);
    void onPanelTouchEnded(eng::Touch* touch);
    void goHome();
    void showBalanceAfterChange();
    void share(const char* network, const std::string& pagePrefix, bool facebook);

    float topBarHeight = 100;
    float panelCentreY = 0;
    float panelHeight = 0;
    eng::RefPtr<eng::Layer> contentLayer;
    eng::RefPtr<eng::Layer> panel;
    eng::RefPtr<ZLabel> coinLabel;
    HitList panelButtons;  // in the panel's coordinates
    eng::RefPtr<eng::EventListenerTouchOneByOne> panelListener;
    eng::RefPtr<eng::Node> touchedNode;
    int shownBalance = 0;
};
