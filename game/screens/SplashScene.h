#pragma once
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class Scene;
}

// The first screen of every launch. While it is built it loads, synchronously and in a fixed order, the
// pictures and sprite sheets the other screens take from the engine's caches, asks the audio engine to
// preload the sound effects, starts the daily-reward schedule and reports a new player once per
// installation. It shows the maker's logo with turning gears for 3 s, then hands over to the terms
// screen (when consent is due) or the home screen.
class SplashScene : public eng::LayerColor {
public:
    static constexpr float kHandOverDelay = 3.0f;
    static constexpr const char* kHandOverKey = "handleGameStart";
    static constexpr const char* kNewPlayerKey = "new_user_event_tracked";
    static constexpr const char* kShowTermsKey = "show_terms";
    static constexpr const char* kAvatarsDir = "avatars/";

    // A scene holding a new splash (the scene alone if the splash cannot be built: then nothing hands over).
    static eng::Scene* createScene();

    bool init() override;
    std::string getDescription() const override { return "SplashScene"; }

    void preloadSounds();
    // Replaces the splash by the terms screen or the home screen.
    void handleGameStart();

protected:
    SplashScene() = default;
    ~SplashScene() override = default;

private:
    void buildComposition(const eng::Size& visible);
    static void preloadPicturesAndSheets();
    static void prepareAvatarsDirectory();
    static void reportNewPlayer();
};
