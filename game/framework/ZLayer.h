#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace eng {
class EventListenerTouchOneByOne;
class Touch;
}  // namespace eng

class ZGame;
class ZDialog;

// The base of every full screen: an 800-point-wide content area as tall as the visible screen, a dialog
// host at z-order 500, hit testing over a list of clickable nodes, the listener on the game's custom
// event channel, the back key and the black bar under a banner advert.
class ZLayer : public eng::Layer {
public:
    // The screen's content scale for a screen type (1.0 for a type outside 0..4).
    static float scaleForScreenType(int screenType);

    // Fixed values shared by every screen.
    static constexpr int kDialogHostZOrder = 500;
    static constexpr int kBannerBarZOrder = 1000;
    static constexpr int kTouchPriority = 20;
    static constexpr float kContentWidth = 800;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override { return "ZLayer"; }

    // Shows a black bar `height` points high at the bottom of the screen, or removes the one shown
    // (a second call with a positive height removes it). The first argument is not used.
    void showBannerBlackBar(int first, int height);

    // A clickable was tapped: the touch began on it and ended on it.
    virtual void onClick(eng::Node* node);
    // An event arrived on the custom channel that the base layer does not handle itself.
    virtual void onNewCustomEvent(std::string name);
    // The back key was released while no dialog is open on the dialog host.
    virtual void onBackButtonPressed();

    eng::LayerColor* getDialogHost() const { return dialogHost; }
    eng::LayerColor* getBannerBar() const { return bannerBar; }
    const std::vector<eng::RefPtr<eng::Node>>& getClickables() const { return clickables; }
    float getLayerScale() const { return layerScale; }

protected:
    ZLayer();
    ~ZLayer() override;

    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener;
    eng::RefPtr<eng::LayerColor> bannerBar;
    // Hit-test order: the first node containing the touch wins, whatever the drawing order.
    std::vector<eng::RefPtr<eng::Node>> clickables;
    eng::RefPtr<eng::LayerColor> dialogHost;
    eng::Node* listenerTarget = nullptr;  // the layer itself, set in init
    eng::RefPtr<eng::Node> pressedNode;
    ZGame* game = nullptr;
    float layerScale = 1.0f;
    float visibleHeight = 0;
    int screenType = 0;

private:
    bool onTouchBegan(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void onCustomEvent(void* userData);
    void onBackKey();
};
