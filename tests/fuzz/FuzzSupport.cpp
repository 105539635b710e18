/*
 * Puts the process into a state where inputs can run one after another: logs silenced, a temporary
 * directory made, and the game started on recording and fake backends. Function-local statics make
 * each set-up step happen once, so targets may call in on every input. State is shared by all
 * inputs of a process, and clean-up waits for exit.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FakeWebView.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/RecordingMessageBox.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/platform/UrlOpener.h"
#include "engine/resource/FileUtils.h"
#include "game/app/AppDelegate.h"
#include "game/host/Host.h"
#include "game/host/RecordingHost.h"

namespace fs = std::filesystem;

namespace fuzz {

void quietLogs() {
    static bool done = false;
    if (done) return;
    done = true;
    // SDL keeps its error text in thread-local storage made at the first error of a thread: make the
    // main thread's before any input runs (an input must not seem to leak it) and free it at exit.
    SDL_SetError("fuzz start");
    SDL_ClearError();
    std::atexit(SDL_TLSCleanup);
    // The SDL set-up above runs even when logs are kept. A value starting with 1 counts.
    if (const char* keep = std::getenv("PICTURO_FUZZ_LOG"); keep && *keep == '1') return;
    eng::setLogSink([](eng::LogLevel, const std::string&, const std::string&) {});
}

namespace {
struct Scratch {
    std::string dir;
    Scratch() {
        // mkdtemp writes the final name over the X's, so it needs a buffer it can change.
        std::string tmpl = (fs::temp_directory_path() / "picturo-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        dir = tmpl + "/";
    }
    ~Scratch() {
        // With an error code, a failed removal doesn't throw out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
}  // namespace

const std::string& scratchDir() {
    static Scratch scratch;
    return scratch.dir;
}

// The stream closes on return, so a caller can read the file straight away.
void writeFile(const std::string& path, const uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void launchGameOnce(const std::string& extraRoot) {
    static bool launched = false;
    // Later calls return here, so only the first call's extraRoot counts.
    if (launched) return;
    launched = true;
    quietLogs();
    const std::string data = scratchDir() + "data/";
    fs::create_directories(data);
    auto* files = eng::FileUtils::getInstance();
    std::vector<std::string> roots;
    // Added ahead of the assets so that a target's own file, such as levels.json, can take the
    // place of the built one.
    if (!extraRoot.empty()) roots.push_back(extraRoot);
    roots.push_back(PICTURO_ASSETS_DIR);
    files->setSearchPaths(roots);
    files->setWritablePath(data);

    // Static because only its address is handed over, and the game outlives this call.
    static RecordingHost host;
    setHost(&host);
    eng::AudioEngine::setBackend(std::make_unique<eng::RecordingAudio>());
    eng::WebView::setFactory([] { return std::make_unique<eng::FakeWebView>(); });
    eng::UrlOpener::setImplementation(std::make_unique<eng::RecordingUrlOpener>());
    eng::MessageBox::setImplementation(std::make_unique<eng::RecordingMessageBox>());
    // A fixed time keeps an input's result from depending on when it is run.
    eng::Clock::setFixed(1'750'000'000);
    eng::Application::setView(std::make_unique<eng::View>("picturo-fuzz", eng::Size(1080, 1920)));
    eng::Director::getInstance()->setWaitForPictureDecodes(true);
    // Built before the exit handler below is registered, so that handler destroys the director
    // first, while the app and host still exist.
    static AppDelegate app;
    if (!app.launch()) {
        std::fprintf(stderr, "the game did not launch\n");
        std::abort();
    }
    eng::HeadlessRunner().frames(1);
    // The run ends with the process: its scenes, touches still down and pooled objects go with it.
    std::atexit([] { eng::Director::destroyInstance(); });
}

}  // namespace fuzz
