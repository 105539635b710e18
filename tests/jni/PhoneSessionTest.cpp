// The phone's run (the library's SDL main) on this machine: SDL's dummy video driver stands in for the
// phone's display and an in-process asset source for the app's packed assets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include <SDL.h>

#include "app/android/AndroidMain.h"
#include "app/android/PhoneSession.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/resource/AssetSource.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/core/ZGame.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A directory source that counts its reads, standing in for the package.
class CountingSource : public eng::DirectoryAssetSource {
public:
    using DirectoryAssetSource::DirectoryAssetSource;
    SDL_RWops* open(const std::string& name) const override {
        ++opens;
        return DirectoryAssetSource::open(name);
    }
    mutable std::atomic<int> opens{0};
};

TEST(PhoneSession, RunsTheHeldApplicationInSdlsWindowUntilTheActivityEnds) {
    const fs::path assets = PICTURO_ASSETS_DIR;
    if (!fs::exists(assets / "levels.json")) GTEST_SKIP() << "assets not built";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const TempDir dir("picturo-phone");
    ASSERT_FALSE(dir.path().empty());
    const fs::path data = dir.path();
    eng::FileUtils::getInstance()->setWritablePath(data.string());

    picturo_android_app_init(nullptr);  // what the host's nativeInit does before SDL starts main
    AppDelegate* held = picturoHeldApplication();
    auto source = std::make_shared<CountingSource>(assets.string() + "/");

    PhoneSessionOptions options;
    options.assets = source;
    options.frame = eng::Size(1080, 2160);
    int turns = 0;
    bool sawGame = false;
    options.betweenFrames = [&] {
        ++turns;
        if (turns == 5) {
            auto* d = eng::Director::getInstance();
            sawGame = d->getRunningScene() != nullptr && eng::Application::getInstance() == held &&
                      ZGame::getInstance()->getLevelCount() > 0;
            ZGame::getInstance()->setSoundEnabled(false);  // must be saved when the activity ends
        }
        if (turns == 10) {
            SDL_Event quit{};
            quit.type = SDL_APP_TERMINATING;
            SDL_PushEvent(&quit);
        }
        return turns < 200;
    };
    EXPECT_EQ(runPhoneSession(options), 0);
    EXPECT_TRUE(sawGame);
    EXPECT_LT(turns, 200) << "the terminating activity ended the loop";
    EXPECT_GT(source->opens.load(), 5) << "assets were read through the package source";

    ZGame::destroyInstance();
    eng::KeyValueStore::destroyInstance();
    // The store file holds the change: the run flushed it at the end.
    eng::KeyValueStore::getInstance()->open((data / "store.sqlite").string());
    EXPECT_FALSE(eng::KeyValueStore::getInstance()->getBoolForKey("sound", true));
    eng::KeyValueStore::destroyInstance();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    eng::FontCache::destroyInstance();
    eng::AudioEngine::setBackend(nullptr);
    eng::FileUtils::destroyInstance();
}

}  // namespace
