#include "app/android/PhoneSession.h"

#include <SDL.h>

#include "app/android/AndroidMain.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/backend/sdl/SdlFrameLoop.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlMessageBox.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/resource/AssetSource.h"
#include "engine/resource/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"

namespace {
constexpr const char* kTag = "phone";

eng::Size displaySize() {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
        return eng::Size(static_cast<float>(mode.w), static_cast<float>(mode.h));
    // Used when SDL reports an error or a side that is not positive, so the frame is never empty.
    return eng::Size(1080, 1920);
}
}  // namespace

int runPhoneSession(const PhoneSessionOptions& options) {
    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({});
    files->addSearchSource(options.assets ? options.assets : std::make_shared<eng::PackageAssetSource>(),
                           "package:");
    ENG_LOGI(kTag, "data %s", files->getWritablePath().c_str());

    eng::AudioEngine::setBackend(std::make_unique<eng::SdlMixerAudio>());

    // By default SDL stops this thread inside its event pump the moment the activity pauses, before the
    // pause event is handed out: the game would save only on resume, and a phone may end a paused app
    // without one. Not blocking, the pause reaches the game at once and it commits everything pending
    // (its frame loop stops drawing in the background); SDL still pauses the sound.
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE_PAUSEAUDIO, "1");

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ENG_LOGE(kTag, "cannot start SDL's video: %s", SDL_GetError());
        return 1;
    }
    // The notices the game shows (declining the terms) as the platform's dialog.
    eng::MessageBox::setImplementation(std::make_unique<eng::SdlMessageBox>());
    const eng::Size frame = options.frame.width > 0 ? options.frame : displaySize();
    eng::Application::setViewFactory([frame](const std::string& name) -> std::unique_ptr<eng::View> {
        std::string error;
        auto window = eng::SdlWindow::create(name, frame, error);
        if (!window) ENG_LOGE(kTag, "%s", error.c_str());
        return window;
    });

    // The host made the application object through the initialisation entry; a host that did not
    // still gets a game.
    if (!picturoHeldApplication()) picturo_android_app_init(nullptr);
    AppDelegate* app = picturoHeldApplication();
    int code = 0;
    auto* window = app->launch() ? dynamic_cast<eng::SdlWindow*>(eng::Application::getView()) : nullptr;
    if (!window) {
        ENG_LOGE(kTag, "the game could not start: no window");
        code = 1;
    } else {
        eng::SdlInput input(*window);
        eng::SdlFrameLoop loop(*window, input);
        loop.run(options.betweenFrames);
        eng::KeyValueStore::getInstance()->flush();
    }
    eng::Director::destroyInstance();
    eng::Application::setView(nullptr);
    eng::Application::setViewFactory({});
    eng::MessageBox::setImplementation(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return code;
}
