#pragma once
#include <cstddef>
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class Scene;
}

// The first screen of every launch. While it is built it asks the texture cache for the pictures and
// sprite sheets the other screens take from the engine's caches (decoded while the splash animates, and
// cached in a fixed order), asks the audio engine to preload the sound effects, starts the daily-reward
// schedule and reports a new player once per installation. It shows the maker's logo with turning gears
// for 3 s, then hands over to the terms screen (when consent is due) or the home screen; a device still
// decoding at 3 s hands over as soon as the last picture is cached.
class SplashScene : public eng::LayerColor {
public:
    static constexpr float kHandOverDelay = 3.0f;
    static constexpr const char* kHandOverKey = "handleGameStart";
    static constexpr const char* kAvatarsDir = "avatars/";

    // A scene holding a new splash (the scene alone if the splash cannot be built: then nothing hands over).
    static eng::Scene* createScene();

    bool init() override;
    // The splash's own sheet is shown nowhere else: its frames and picture leave the caches with it.
    void onExit() override;
    std::string getDescription() const override { return "SplashScene"; }

    void preloadSounds();
    // Replaces the splash by the terms screen or the home screen.
    void handleGameStart();
    // Every shared picture and sheet is cached.
    bool isPreloaded() const { return preloaded; }

protected:
    SplashScene() = default;
    ~SplashScene() override = default;

private:
    void buildComposition(const eng::Size& visible);
    void preloadPicturesAndSheets();
    void onPicturesCached();
    // A frame's share of the window renderer's copies of the cached pictures (see onPicturesCached).
    void prepareRendererCopies();
    static void prepareAvatarsDirectory();
    static void reportNewPlayer();

    bool preloaded = false;
    bool handOverWaiting = false;
    std::size_t preparedPictures = 0;  // of the preload order, those the renderer holds whole
    std::size_t preparedTexts = 0;     // the daily rewards' texts whose glyphs the fonts hold
};
