#include "app/desktop/DesktopSession.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>
#include <cstdlib>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "app/desktop/AssetCheck.h"
#include "app/desktop/AutomationDriver.h"
#include "app/desktop/DemoApplication.h"
#include "app/desktop/DesktopHost.h"
#include "app/desktop/DesktopMessageBox.h"
#include "app/desktop/HostCallbackRelay.h"
#include "app/desktop/JsonLine.h"
#include "app/desktop/RecordedAudio.h"
#include "app/desktop/Recording.h"
#include "app/desktop/SessionRecorder.h"
#include "app/desktop/SessionReplay.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/backend/posix/DesktopUrlOpener.h"
#include "engine/backend/html/BundledPages.h"
#include "engine/backend/html/HtmlWebView.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlFrameLoop.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WebView.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameTeardown.h"
#include "game/bridge/HostCallbacks.h"
#include "game/host/RecordingHost.h"
#include "game/core/ZGame.h"

namespace {

// One decoding thread per core this process may run on but one, at least one and at most four.
unsigned decodeThreadsBesideAWindow() {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::clamp(cores, 2u, 5u) - 1;
}

constexpr const char* kTag = "picturo";

// A signal that asks the session to end (SIGTERM, SIGINT, SIGHUP): the handler only notes it and wakes
// the headless reader through a pipe; the session then ends as `quit` does, between two frames.
volatile std::sig_atomic_t g_endSignal = 0;
int g_wakePipe[2] = {-1, -1};

void onEndSignal(int signal) {
    g_endSignal = signal;
    if (g_wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_wakePipe[1], &byte, 1);
    }
}

// Installed once the game runs, over SDL's own handlers for SIGINT and SIGTERM (which only post a quit
// event, and none for SIGHUP).
void installEndSignals() {
    if (g_wakePipe[0] < 0 && ::pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ENG_LOGW(kTag, "no wake-up pipe for signals: %s", std::strerror(errno));
        g_wakePipe[0] = g_wakePipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

// Standard input, line by line, for the headless session: also returns (false) when a signal asks the
// session to end, where a blocking read would wait for the next line.
class StdinLines {
public:
    bool next(std::string& line) {
        for (;;) {
            const std::size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                line.assign(m_buffer, 0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            if (m_end) {
                if (m_buffer.empty()) return false;
                line = std::move(m_buffer);
                m_buffer.clear();
                return true;
            }
            if (g_endSignal) return false;
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wakePipe[0], POLLIN, 0}};
            if (::poll(fds, g_wakePipe[0] >= 0 ? 2 : 1, -1) < 0) {
                if (errno != EINTR) m_end = true;
                continue;
            }
            if (g_endSignal) return false;
            if (fds[0].revents == 0) continue;
            char chunk[65536];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n > 0) {
                m_buffer.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                m_end = true;
            }
        }
    }

private:
    std::string m_buffer;
    bool m_end = false;
};

// Files only the desktop build carries: the engine demo's pictures, and the Roboto faces of the system's font
// package for asset directories that have no "ttf/" of their own. Searched after the assets. An installed
// binary has them in its own installed assets (the install puts the demo's pictures there).
constexpr const char* kDesktopAssets = PICTURO_DESKTOP_ASSETS_DIR;

std::string desktopAssetsDir() {
    std::string installed = CommandLine::installedAssetsDir();
    return installed.empty() ? kDesktopAssets : installed;
}

void writeCall(JsonLine& out, const HostCall& call) {
    out.beginObject()
        .field("method", call.method)
        .field("signature", call.signature)
        .key("args")
        .beginArray();
    for (const HostArg& a : call.args) {
        if (const int* i = std::get_if<int>(&a))
            out.value(*i);
        else
            out.value(std::get<std::string>(a));
    }
    out.endArray().endObject();
}

bool automationHostCallback(const std::vector<std::string>& args, std::string&) {
    // The driver has checked the numbers; the banner goes through the host's float road, as the JNI
    // export does, so NaN, infinities and huge values are refused there and not cast here.
    HostCallbackEvent e(args[0]);
    if (e.what == "iap") e.product = std::stoi(args[1]);
    if (e.what == "banner") {
        e.passThrough = std::strtof(args[1].c_str(), nullptr);
        e.height = std::strtof(args[2].c_str(), nullptr);
    }
    fireHostCallback(e, HostCallbackSource::Automation);
    return true;
}

// The window's placement of the last run, kept beside the store (never in it: a replay compares the
// store). One line "x y w h frameW frameH"; anything else is ignored.
constexpr const char* kPlacementFile = "window-placement";

eng::WindowPlacement loadPlacement(eng::Size frame) {
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + kPlacementFile;
    eng::WindowPlacement p;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return p;
    long v[6] = {};
    const bool read =
        std::fscanf(f, "%ld %ld %ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6;
    std::fclose(f);
    const auto inRange = [](long n, long lo, long hi) { return n >= lo && n <= hi; };
    if (!read || !inRange(v[0], -100000, 100000) || !inRange(v[1], -100000, 100000) ||
        !inRange(v[2], 1, 100000) || !inRange(v[3], 1, 100000)) {
        ENG_LOGW(kTag, "ignoring the unreadable window placement in %s", path.c_str());
        return p;
    }
    // The placement belongs to the frame it was chosen for; another frame opens where it fits.
    if (v[4] != static_cast<long>(frame.width) || v[5] != static_cast<long>(frame.height)) return p;
    p.x = static_cast<int>(v[0]), p.y = static_cast<int>(v[1]), p.w = static_cast<int>(v[2]),
    p.h = static_cast<int>(v[3]);
    return p;
}

void savePlacement(const eng::WindowPlacement& p, eng::Size frame) {
    if (!p.valid()) return;
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + kPlacementFile;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f || std::fprintf(f, "%d %d %d %d %d %d\n", p.x, p.y, p.w, p.h, static_cast<int>(frame.width),
                           static_cast<int>(frame.height)) < 0) {
        ENG_LOGW(kTag, "cannot keep the window placement in %s", path.c_str());
    }
    if (f) std::fclose(f);
}

// Command lines read on a worker thread and run on the main thread between frames.
class LineQueue {
public:
    void push(std::string line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    void close() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    // False when the queue is empty; `closed` tells whether more can come.
    bool pop(std::string& line, bool& closed) {
        std::lock_guard<std::mutex> lock(m_mutex);
        closed = m_closed;
        if (m_lines.empty()) return false;
        line = std::move(m_lines.front());
        m_lines.pop_front();
        return true;
    }

private:
    std::mutex m_mutex;
    std::deque<std::string> m_lines;
    bool m_closed = false;
};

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

void DesktopSession::removeReplayDirectory() {
    if (m_replayDataDir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_replayDataDir, ec);
    m_replayDataDir.clear();
}

bool DesktopSession::loadReplay() {
    Recording rec;
    std::string error;
    if (!Recording::load(m_options.replayFile, rec, error)) {
        std::fprintf(stderr, "picturo: %s\n", error.c_str());
        return false;
    }
    m_options.frame = rec.frame;
    m_options.seed = rec.seed;
    if (m_options.dataDir.empty()) {
        // A fresh directory of its own, removed at the end.
        std::string pattern = (std::filesystem::temp_directory_path() / "picturo-replay-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "picturo: cannot make a data directory for the replay\n");
            return false;
        }
        m_replayDataDir = pattern;
        m_options.dataDir = pattern;
    }
    m_replay = std::make_unique<SessionReplay>(std::move(rec));
    return true;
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

bool DesktopSession::setUpServices() {
    auto* fu = eng::FileUtils::getInstance();
    std::string assets = m_options.assetsDir.empty() ? CommandLine::defaultAssetsDir() : m_options.assetsDir;
    fu->setSearchPaths({assets, desktopAssetsDir()});
    if (!m_options.dataDir.empty()) fu->setWritablePath(m_options.dataDir);
    ENG_LOGI(kTag, "assets %s, data %s", assets.c_str(), fu->getWritablePath().c_str());
    if (m_options.seed) eng::Random::shared().seed(*m_options.seed);

    // Web views draw the bundled pages with the HTML renderer, in the window and headless alike.
    std::istringstream hosts(PICTURO_BUNDLED_WEB_HOSTS);
    for (std::string host; hosts >> host;) eng::BundledPages::addHost(host);
    eng::WebView::setFactory([] { return std::make_unique<eng::HtmlWebView>(); });

    const bool headless = m_options.headless;
    using Presentation = DesktopMessageBox::Presentation;
    auto box = std::make_unique<DesktopMessageBox>(
        headless ? Presentation::RecordOnly
                 : (m_options.automation ? Presentation::InGameNotice : Presentation::SystemBox),
        m_options.automation);
    m_messageBox = box.get();
    eng::MessageBox::setImplementation(std::move(box));
    // Headless runs, automation (whose `advance` runs frames faster than real time), recordings and
    // replays land every picture on the same frame in every run; the splash's preload is then in before
    // its 3 s are up, however fast the frames come.
    eng::Director::getInstance()->setWaitForPictureDecodes(headless || m_options.automation || m_recorder);

    // Their frame-start hooks go first, before the simulated host's.
    if (m_recorder) {
        const uint32_t seed = m_options.seed ? *m_options.seed : std::random_device()();
        m_recorder->begin(seed, m_options.frame, !headless);
    }
    if (m_replay) {
        if (!eng::KeyValueStore::getInstance()->allEntries().empty()) {
            std::fprintf(stderr,
                         "picturo: the data directory %s already holds a saved game; a replay starts "
                         "from the recorded store in an empty one\n",
                         fu->getWritablePath().c_str());
            return false;
        }
        std::string error;
        if (!m_replay->prepare(error)) {
            std::fprintf(stderr, "picturo: %s\n", error.c_str());
            return false;
        }
        auto audio = std::make_unique<eng::RecordingAudio>();
        m_recordingAudio = audio.get();
        eng::AudioEngine::setBackend(std::move(audio));
        eng::UrlOpener::setImplementation(std::make_unique<eng::RecordingUrlOpener>());
        // The simulated host of a window session makes its overlays and callbacks again.
        if (m_replay->recording().desktopHost) {
            m_desktopHost = std::make_unique<DesktopHost>();
            m_replay->setForward(m_desktopHost.get());
        }
        setHost(m_replay.get());
        return true;
    }

    if (headless) {
        auto audio = std::make_unique<eng::RecordingAudio>();
        m_recordingAudio = audio.get();
        eng::AudioEngine::setBackend(std::move(audio));
        // Automation never opens a browser; the links asked for are only logged.
        eng::UrlOpener::setImplementation(std::make_unique<eng::RecordingUrlOpener>());
        m_recordingHost = std::make_unique<RecordingHost>();
        setHost(m_recordingHost.get());
    } else {
        std::unique_ptr<eng::AudioEngine> audio = std::make_unique<eng::SdlMixerAudio>();
        if (m_options.automation) {
            auto recorded = std::make_unique<RecordedAudio>(std::move(audio));
            m_recordedAudio = recorded.get();
            audio = std::move(recorded);
        }
        eng::AudioEngine::setBackend(std::move(audio));
        eng::UrlOpener::setImplementation(std::make_unique<eng::DesktopUrlOpener>());
        m_desktopHost = std::make_unique<DesktopHost>();
        if (m_options.automation) {
            m_recordingHost = std::make_unique<RecordingHost>();
            m_recordingHost->setForward(m_desktopHost.get());
            setHost(m_recordingHost.get());
        } else {
            setHost(m_desktopHost.get());
        }
    }
    if (m_recorder) {
        m_recorder->setInner(&activeHost());
        setHost(m_recorder.get());
    }
    return true;
}

std::unique_ptr<AutomationDriver> DesktopSession::makeDriver() {
    AutomationDriver::Hooks hooks;
    hooks.screenshot = [](const std::string& path, std::string& error) {
        if (!eng::Director::getInstance()->getRunningScene()) {
            error = "no scene is running";
            return false;
        }
        return eng::OffscreenRenderer::saveScreenshot(path, &error);
    };
    hooks.flushStore = [this] { endAndSave(); };
    hooks.interrupted = [] { return g_endSignal != 0; };
    if (SessionRecorder* recorder = m_recorder.get())
        hooks.webMessage = [recorder](const std::string& url) { recorder->webMessage(url); };
    if (auto* game = dynamic_cast<AppDelegate*>(m_app.get())) {
        hooks.screenType = [game] { return game->getClassification().screenType; };
        hooks.variant = [game] { return std::string(game->getClassification().variant); };
    }
    hooks.window = [](int placement[4]) {
        auto* window = dynamic_cast<eng::SdlWindow*>(eng::Application::getView());
        if (!window || !window->sdlWindow()) return false;
        SDL_GetWindowPosition(window->sdlWindow(), &placement[0], &placement[1]);
        SDL_GetWindowSize(window->sdlWindow(), &placement[2], &placement[3]);
        return true;
    };
    hooks.clockNow = [] { return eng::Clock::nowSeconds64(); };
    if (SessionRecorder* recorder = m_recorder.get())
        hooks.setClock = [recorder](int64_t seconds) { recorder->setClock(seconds); };
    else
        hooks.setClock = [](int64_t seconds) { eng::Clock::setFixed(seconds); };
    hooks.hostCallback = automationHostCallback;
    if (DesktopMessageBox* box = m_messageBox) {
        hooks.takeMessages = [box](JsonLine& out) {
            out.beginArray();
            for (const auto& m : box->takeShown())
                out.beginObject().field("title", m.title).field("text", m.text).endObject();
            out.endArray();
        };
        hooks.takeDroppedMessages = [box] { return box->takeDropped(); };
    }
    if (RecordingHost* host = m_recordingHost.get()) {
        hooks.takeCalls = [host](JsonLine& out) {
            out.beginArray();
            for (const HostCall& c : host->takeCalls()) writeCall(out, c);
            out.endArray();
        };
        hooks.takeDroppedCalls = [host] { return host->takeDropped(); };
        hooks.answer = [host](const std::string& method, const std::vector<std::string>& args,
                              const std::string& value, std::string& error) {
            std::optional<int> v = RecordingHost::parseAnswerValue(value);
            if (!v) {
                error = "bad value '" + value + "' (true, false or an integer)";
                return false;
            }
            host->setAnswer(method, args, *v);
            return true;
        };
    }
    if (eng::RecordingAudio* audio = m_recordingAudio) {
        hooks.takeSounds = [audio] {
            std::vector<std::string> paths;
            for (const auto& p : audio->takePlayed()) paths.push_back(p.path);
            return paths;
        };
        hooks.takeDroppedSounds = [audio] { return audio->takeDropped(); };
    } else if (RecordedAudio* recorded = m_recordedAudio) {
        hooks.takeSounds = [recorded] {
            std::vector<std::string> paths;
            for (const auto& p : recorded->takePlayed()) paths.push_back(p.path);
            return paths;
        };
        hooks.takeDroppedSounds = [recorded] { return recorded->takeDropped(); };
    }
    return std::make_unique<AutomationDriver>(std::move(hooks));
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
        if (const std::string problem = checkGameAssets(assets, m_options.frame); !problem.empty()) {
            std::fprintf(stderr, "picturo: %s\n", problem.c_str());
            return 1;
        }
    }
    if (!setUpServices()) {
        shutDown();
        return 2;
    }
    if (!m_options.headless && !std::getenv("PICTURO_DECODE_THREADS")) {
        // In a window the main thread opens it and draws the splash while the pictures decode: the pool
        // leaves it a core of its own on a small machine, which brings the first picture on the screen
        // forward (four decoding threads on four cores share them with it).
        eng::TextureCache::getInstance()->setDecodeThreads(decodeThreadsBesideAWindow());
    }

    if (!m_options.headless) {
        const eng::Size frame = m_options.frame;
        eng::Application::setViewFactory([frame](const std::string& name) -> std::unique_ptr<eng::View> {
            std::string error;
            auto window = eng::SdlWindow::create(name, frame, error, loadPlacement(frame));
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
    if (!m_replay) installEndSignals();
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
        if (g_endSignal) break;
    }
    // The end of input, or a signal, ends the session as `quit` does.
    if (!driver.quitRequested()) m_endReason = g_endSignal ? signalName(g_endSignal) : reason;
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
    loop.run([&]() {
        if (g_endSignal) return false;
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
        m_endReason = g_endSignal  ? signalName(g_endSignal)
                      : inputEnded ? "end of input"
                                   : "the window was closed";
    }
    if (driver)
        driver->quit();
    else
        endAndSave();
    savePlacement(window->placement(), m_options.frame);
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
    eng::MessageBox::setImplementation(nullptr);
    m_messageBox = nullptr;
    m_replay.reset();
    m_recorder.reset();
    m_recordingHost.reset();
    m_desktopHost.reset();
}
