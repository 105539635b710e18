/*
 * Destroys the run's singletons and clears the installed view, audio back end and host in one
 * straight pass without an early exit, so that users go before what they use.
 */
#include "game/app/GameTeardown.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/host/Host.h"

void endLaunchedGame(const std::function<void()>& dropApplication) {
    eng::Director::destroyInstance();
    // An empty function is accepted and skipped; calling an empty std::function would throw and
    // leave the later steps undone.
    if (dropApplication) dropApplication();
    eng::Application::setView(nullptr);
    eng::Application::setViewFactory({});
    ZGame::destroyInstance();
    eng::KeyValueStore::destroyInstance();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    eng::FontCache::destroyInstance();
    eng::AudioEngine::setBackend(nullptr);
    setHost(nullptr);
    eng::FileUtils::destroyInstance();
}
