#pragma once
#include "engine/core/Application.h"
#include "game/core/ScreenClassification.h"

// The game's application object. On launch it classifies the device's frame once for the whole run
// (asset variant, design height, screen type), initialises the game state and the catalogue, and runs
// the first scene. Background and foreground only stop and restart the frame loop.
class AppDelegate : public eng::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    void initContextAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // What the launch decided (for the automation's `info`); meaningful once launched.
    const ScreenClassification& getClassification() const { return m_classification; }
    int getPlatform() const { return m_platform; }

    static constexpr const char* kWindowName = "Picturo";

private:
    ScreenClassification m_classification;
    int m_platform = 0;
};
