#include "app/desktop/DesktopSession.h"

#include <SDL.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "app/desktop/AssetCheck.h"
#include "app/desktop/AutomationDriver.h"
#include "app/desktop/DemoApplication.h"
#include "app/desktop/DesktopHost.h"
#include "app/desktop/DesktopMessageBox.h"
#include "app/desktop/EndSignals.h"
#include "app/desktop/JsonLine.h"
#include "app/desktop/LineQueue.h"
#include "app/desktop/RecordedAudio.h"
#include "app/desktop/SessionRecorder.h"
#include "app/desktop/SessionReplay.h"
#include "app/desktop/StdinLines.h"
#include "app/desktop/WindowPlacementFile.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/backend/html/BundledPages.h"
#include "engine/backend/html/HtmlWebView.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlFrameLoop.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/WebView.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/TextureCache.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameTeardown.h"
#include "game/core/ZGame.h"
#include "game/host/Host.h"
#include "game/host/RecordingHost.h"

namespace {

// One thread per core this process may run on but one, at least one and at most four.
unsigned threadsBesideTheMainOne() {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cores = static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::clamp(cores, 2u, 5u) - 1;
}

constexpr const char* kTag = "picturo";

}  // namespace

DesktopSession::DesktopSession(const CommandLine& options) : m_options(options) {
    // A replay is headless but driven by its recording, not by commands.
    if (m_options.headless && m_options.replayFile.empty()) m_options.automation = true;
}

DesktopSession::~DesktopSession() {
    shutDown();
    if (m_answers) std::fclose(m_answers);
    removeReplayDirectory();
}

std::thread DesktopSession::startOpeningTheStore() {
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    if (!m_options.dataDir.empty()) fu->setWritablePath(m_options.dataDir);
    // Asking for the writable directory makes it: that is done here, the opening thread only opens.
    const std::string path = fu->getWritablePath() + eng::KeyValueStore::kFileName;
    eng::KeyValueStore* store = eng::KeyValueStore::getInstance();
    if (store->isOpen()) return {};
    return std::thread([store, path] { store->open(path); });
}

void DesktopSession::removeReplayDirectory() {
    if (m_replayDataDir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_replayDataDir, ec);
    m_replayDataDir.clear();
}

bool DesktopSession::answer(const std::string& line) {
    if (!m_answers) return false;
    if (std::fputs(line.c_str(), m_answers) < 0 || std::fputc('\n', m_answers) == EOF ||
        std::fflush(m_answers) != 0) {
        ENG_LOGW(kTag, "the reader of the answers has gone; ending the session");
        return false;
    }
    return true;
}

int DesktopSession::run() {
    if (!m_options.replayFile.empty() && !loadReplay()) return 2;
    if (!m_options.recordFile.empty()) {
        std::string error;
        m_recorder = SessionRecorder::open(m_options.recordFile, error);
        if (!m_recorder) {
            std::fprintf(stderr, "picturo: %s\n", error.c_str());
            return 2;
        }
    }
    if (m_options.automation) {
        // Answers keep the real standard output; anything else that prints there (a library, a stray
        // debug line) goes to the log on standard error instead of breaking the protocol.
        int fd = dup(STDOUT_FILENO);
        if (fd >= 0) m_answers = fdopen(fd, "w");
        if (!m_answers) {
            ENG_LOGE(kTag, "cannot keep standard output for the answers");
            return 1;
        }
        dup2(STDERR_FILENO, STDOUT_FILENO);
        // A reader that goes away must end the session normally (store flushed), not kill it.
        std::signal(SIGPIPE, SIG_IGN);
    }
    if (!m_options.demo) {
        const std::string assets =
            m_options.assetsDir.empty() ? CommandLine::defaultAssetsDir() : m_options.assetsDir;
        AssetCheck check(assets, m_options.frame, threadsBesideTheMainOne());
        // Meanwhile the store opens (its file and the log beside it checked) on a thread of its own, and
        // the window's video (the display's connection and its queries) is set up here; nothing uses
        // the store before both have ended, and no window opens before the check has passed.
        std::thread storeOpening = startOpeningTheStore();
        if (!m_options.headless) m_videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        const std::string& problem = check.problem();
        if (storeOpening.joinable()) storeOpening.join();
        if (!problem.empty()) {
            std::fprintf(stderr, "picturo: %s\n", problem.c_str());
            return 1;
        }
        // The sheets' textures decoded by the check: the splash's preload finds them cached.
        for (const AssetCheck::Decoded& texture : check.takeTextures())
            eng::TextureCache::getInstance()->addDecodedImage(texture.name, texture.surface);
    }
    if (!setUpServices()) {
        shutDown();
        return 2;
    }
    if (!m_options.headless && !std::getenv("PICTURO_DECODE_THREADS")) {
        // In a window the main thread opens it and draws the splash while the pictures decode: the pool
        // leaves it a core of its own on a small machine, which brings the first picture on the screen
        // forward (four decoding threads on four cores share them with it).
        eng::TextureCache::getInstance()->setDecodeThreads(threadsBesideTheMainOne());
    }

    if (!m_options.headless) {
        const eng::Size frame = m_options.frame;
        eng::Application::setViewFactory([frame](const std::string& name) -> std::unique_ptr<eng::View> {
            std::string error;
            auto window = eng::SdlWindow::create(name, frame, error, WindowPlacementFile::load(frame));
            if (!window) ENG_LOGE(kTag, "%s", error.c_str());
            return window;
        });
    } else {
        const eng::Size frame = m_options.frame;
        eng::Application::setViewFactory(
            [frame](const std::string& name) { return std::make_unique<eng::View>(name, frame); });
    }
    // The frame the view reports when the application makes one without the factory.
    eng::Director::getInstance()->setFrameSize(m_options.frame);

    if (m_options.demo)
        m_app = std::make_unique<DemoApplication>();
    else
        m_app = std::make_unique<AppDelegate>();
    std::unique_ptr<AutomationDriver> driver;
    if (m_options.automation) driver = makeDriver();
    if (!m_app->launch()) {
        shutDown();
        return 1;
    }
    if (m_desktopHost) m_desktopHost->promptConsentIfNeeded();
    if (!m_replay) EndSignals::install();
    int code = 0;
    auto* window = dynamic_cast<eng::SdlWindow*>(eng::Application::getView());
    if (m_replay) {
        code = runReplay();
    } else if (m_options.headless || !window) {
        if (!m_options.headless) {
            ENG_LOGE(kTag, "no window could be opened (use --headless to run without one)");
            shutDown();
            return 1;
        }
        code = runHeadless(*driver);
    } else {
        code = runWindow(driver.get());
    }
    if (m_recorder) {
        m_recorder->finish();
        if (m_recorder->failed()) code = code ? code : 1;
    }
    shutDown();
    removeReplayDirectory();
    return code;
}

int DesktopSession::runReplay() {
    std::string report;
    const bool same = m_replay->run(report);
    // The store is left as the replay made it, for a look with --data.
    eng::KeyValueStore::getInstance()->flush();
    JsonLine j;
    j.beginObject().field("ok", same).field(same ? "report" : "difference", report).endObject();
    std::fprintf(stdout, "%s\n", j.str().c_str());
    std::fflush(stdout);
    return same ? 0 : 1;
}

int DesktopSession::runHeadless(AutomationDriver& driver) {
    std::string line;
    StdinLines input;
    const char* reason = "end of input";
    while (!driver.quitRequested() && input.next(line)) {
        if (!answer(driver.execute(line))) break;
        // The game ended itself (back on the home screen): the session ends as with `quit`.
        if (eng::Director::getInstance()->isEnded()) {
            reason = "the game has ended";
            break;
        }
        if (EndSignals::received()) break;
    }
    // The end of input, or a signal, ends the session as `quit` does.
    if (!driver.quitRequested())
        m_endReason = EndSignals::received() ? EndSignals::name(EndSignals::received()) : reason;
    driver.quit();
    return 0;
}

void DesktopSession::endAndSave() {
    // The recording ends with the state of the last frame played, before the screens leave: a replay
    // compares its own state at that same frame.
    if (m_recorder) m_recorder->finish();
    // The screens leave as on a close, so what they owe the player (coins in the air, the award of an
    // overlay not yet continued) is credited before the commit, not after it.
    if (eng::Director* director = eng::Director::peekInstance(); director && !director->isEnded()) {
        director->end();
    }
    eng::KeyValueStore* store = eng::KeyValueStore::getInstance();
    store->flush();
    const char* why = m_endReason.empty() ? "quit" : m_endReason.c_str();
    if (auto* game = dynamic_cast<AppDelegate*>(m_app.get()); game && !m_options.demo) {
        ZGame* z = ZGame::getInstance();
        if (store->isCommitFailing())
            ENG_LOGE(kTag,
                     "%s: the session ends, but the disk refused the save (%d coins, puzzle index %d "
                     "kept only up to the last commit)",
                     why, z->getCoins(), z->getIndex());
        else
            ENG_LOGI(kTag, "%s: the session ends; saved %d coins at puzzle index %d", why, z->getCoins(),
                     z->getIndex());
    } else {
        ENG_LOGI(kTag, "%s: the session ends; the store is saved", why);
    }
}

int DesktopSession::runWindow(AutomationDriver* driver) {
    auto* window = static_cast<eng::SdlWindow*>(eng::Application::getView());
    eng::SdlInput input(*window);
    input.setWheelHandler([recorder = m_recorder.get()](eng::Vec2 point, float steps) {
        if (recorder) recorder->wheel(point, steps);
        eng::HtmlWebView::wheelAt(point, steps);
    });
    eng::SdlFrameLoop loop(*window, input);

    auto queue = std::make_shared<LineQueue>();
    if (driver) {
        // Blocked in a read when the window closes: left behind, ended with the process.
        std::thread([queue] {
            std::string line;
            while (std::getline(std::cin, line)) queue->push(line);
            queue->close();
        }).detach();
    }
    bool inputEnded = false;
    bool presented = false;
    loop.run([&]() {
        // The sound device opens once the first frame is on the screen, on a thread of its own.
        if (presented && m_mixer) m_mixer->openInBackground();
        presented = true;
        if (EndSignals::received()) return false;
        if (!driver) return true;
        std::string line;
        bool closed = false;
        while (queue->pop(line, closed)) {
            if (!answer(driver->execute(line)) || driver->quitRequested()) return false;
        }
        inputEnded = closed;
        return !closed;
    });
    if (!driver || !driver->quitRequested()) {
        m_endReason = EndSignals::received() ? EndSignals::name(EndSignals::received())
                      : inputEnded           ? "end of input"
                                             : "the window was closed";
    }
    if (driver)
        driver->quit();
    else
        endAndSave();
    WindowPlacementFile::save(window->placement(), m_options.frame);
    // SDL's subsystems are not set up and shut down on two threads at once: the window goes only after.
    if (m_mixer) m_mixer->waitUntilOpened();
    return 0;
}

void DesktopSession::shutDown() {
    if (m_shutDown) return;
    m_shutDown = true;
    eng::OffscreenRenderer::releaseScreenshotRenderer();
    endLaunchedGame([this] {
        m_app.reset();
        eng::WebView::setFactory({});
        eng::BundledPages::clearHosts();
    });
    m_recordingAudio = nullptr;
    m_recordedAudio = nullptr;
    m_mixer = nullptr;
    eng::MessageBox::setImplementation(nullptr);
    m_messageBox = nullptr;
    m_replay.reset();
    m_recorder.reset();
    m_recordingHost.reset();
    m_desktopHost.reset();
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_videoStarted = false;
}
