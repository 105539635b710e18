// The session's set-up: the recording to replay, the engine's services by mode, and the automation
// driver's hooks into them.
#include "app/desktop/DesktopSession.h"

#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>

#include "app/desktop/AutomationDriver.h"
#include "app/desktop/DesktopHost.h"
#include "app/desktop/DesktopMessageBox.h"
#include "app/desktop/EndSignals.h"
#include "app/desktop/HostCallbackRelay.h"
#include "app/desktop/JsonLine.h"
#include "app/desktop/RecordedAudio.h"
#include "app/desktop/Recording.h"
#include "app/desktop/SessionRecorder.h"
#include "app/desktop/SessionReplay.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/backend/html/BundledPages.h"
#include "engine/backend/html/HtmlWebView.h"
#include "engine/backend/posix/DesktopUrlOpener.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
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
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/host/RecordingHost.h"

namespace {

constexpr const char* kTag = "picturo";

// Files only the desktop build carries: the engine demo's pictures, and the Roboto faces of the system's font
// package for asset directories that have no "ttf/" of their own. Searched after the assets. An installed
// binary has them in its own installed assets (the install puts the demo's pictures there).
constexpr const char* kDesktopAssets = PICTURO_DESKTOP_ASSETS_DIR;

// The directory searched after the assets: the installed one when there is one, otherwise the path
// compiled in through PICTURO_DESKTOP_ASSETS_DIR.
std::string desktopAssetsDir() {
    std::string installed = CommandLine::installedAssetsDir();
    return installed.empty() ? kDesktopAssets : installed;
}

// Writes one recorded call as a JSON object. Integer arguments stay JSON numbers and the others
// become strings, so a call with 3 and "x" gives "args" the two elements 3 and "x".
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

// Reads args by position without looking at its size: the event's name first, then one number for
// "iap" or two for "banner". Any other name is fired with no number set.
bool automationHostCallback(const std::vector<std::string>& args, std::string&) {
    // The driver has checked the numbers; the banner goes through the host's float road, as the JNI
    // export does, so NaN, infinities and huge values are refused there and not cast here.
    HostCallbackEvent e(args[0]);
    // std::stoi throws on text that is not a number or does not fit an int, so this line depends
    // on the driver's earlier check.
    if (e.what == "iap") e.product = std::stoi(args[1]);
    if (e.what == "banner") {
        e.passThrough = std::strtof(args[1].c_str(), nullptr);
        e.height = std::strtof(args[2].c_str(), nullptr);
    }
    fireHostCallback(e, HostCallbackSource::Automation);
    return true;
}

}  // namespace

// Runs before anything else in run(), because it overwrites options that the asset check, the
// opening of the store and the view factory read later. A false return makes the exit code 2.
bool DesktopSession::loadReplay() {
    Recording rec;
    std::string error;
    if (!Recording::load(m_options.replayFile, rec, error)) {
        std::fprintf(stderr, "picturo: %s\n", error.c_str());
        return false;
    }
    // The recording's frame and seed replace whatever the command line gave. They are copied here
    // because rec is moved into the replay below.
    m_options.frame = rec.frame;
    m_options.seed = rec.seed;
    if (m_options.dataDir.empty()) {
        // A fresh directory of its own, removed at the end.
        std::string pattern = (std::filesystem::temp_directory_path() / "picturo-replay-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer, and from here on pattern holds the name of the directory really made.
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "picturo: cannot make a data directory for the replay\n");
            return false;
        }
        // Set only for a directory made here. removeReplayDirectory deletes what this names and
        // does nothing when it is empty, so a directory given with --data survives the replay.
        m_replayDataDir = pattern;
        m_options.dataDir = pattern;
    }
    m_replay = std::make_unique<SessionReplay>(std::move(rec));
    return true;
}

// Installs the services before the application object exists, so that launch finds them in place.
// Raw pointers to objects handed over to the engine are kept in members for makeDriver and
// runWindow; shutDown clears them. On false, run() shuts down and returns 2.
bool DesktopSession::setUpServices() {
    auto* fu = eng::FileUtils::getInstance();
    std::string assets = m_options.assetsDir.empty() ? CommandLine::defaultAssetsDir() : m_options.assetsDir;
    // The order matters: the desktop's own files come second, so they only fill in for what the
    // assets lack.
    fu->setSearchPaths({assets, desktopAssetsDir()});
    // startOpeningTheStore has already done this for the game, but a demo run skips that step and
    // gets its data directory here.
    if (!m_options.dataDir.empty()) fu->setWritablePath(m_options.dataDir);
    ENG_LOGI(kTag, "assets %s, data %s", assets.c_str(), fu->getWritablePath().c_str());
    // Tests whether a seed was given, not its value, so a seed of 0 is applied too.
    if (m_options.seed) eng::Random::shared().seed(*m_options.seed);

    // Web views draw the bundled pages with the HTML renderer, in the window and headless alike.
    std::istringstream hosts(PICTURO_BUNDLED_WEB_HOSTS);
    // The list is split at white space; an empty list adds no host.
    for (std::string host; hosts >> host;) eng::BundledPages::addHost(host);
    eng::WebView::setFactory([] { return std::make_unique<eng::HtmlWebView>(); });

    const bool headless = m_options.headless;
    using Presentation = DesktopMessageBox::Presentation;
    // Headless gives RecordOnly, a window under automation InGameNotice, and a window played by
    // hand SystemBox. The second argument follows automation alone, which the constructor does not
    // switch on for a headless replay.
    auto box = std::make_unique<DesktopMessageBox>(
        headless ? Presentation::RecordOnly
                 : (m_options.automation ? Presentation::InGameNotice : Presentation::SystemBox),
        m_options.automation);
    // Taken before the move below, which leaves box empty; the object itself stays where it is.
    m_messageBox = box.get();
    eng::MessageBox::setImplementation(std::move(box));
    // Headless runs, automation (whose `advance` runs frames faster than real time), recordings and
    // replays land every picture on the same frame in every run; the splash's preload is then in before
    // its 3 s are up, however fast the frames come.
    eng::Director::getInstance()->setWaitForPictureDecodes(headless || m_options.automation || m_recorder);

    // Their frame-start hooks go first, before the simulated host's.
    if (m_recorder) {
        // Without a seed on the command line a random one is drawn, so the recording is always
        // begun with a definite seed.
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
            // The replay gets a plain pointer and does not own this host, so shutDown releases
            // m_replay before m_desktopHost.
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
        // Created with its device still closed. runWindow opens it through m_mixer once a frame
        // has been presented, and waits for that opening to end before the window goes.
        auto mixer = std::make_unique<eng::SdlMixerAudio>(eng::SdlMixerAudio::OpenLater{});
        m_mixer = mixer.get();
        // Held as the base type so that the recording wrapper can take its place. Under automation
        // the chain is RecordedAudio around the mixer, and m_mixer still points at the inner
        // object.
        std::unique_ptr<eng::AudioEngine> audio = std::move(mixer);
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
            // Calls pass through the recording host on their way to the simulated one, which is
            // how an answer set by a script can come before the simulation's.
            m_recordingHost->setForward(m_desktopHost.get());
            setHost(m_recordingHost.get());
        } else {
            setHost(m_desktopHost.get());
        }
    }
    if (m_recorder) {
        // The host installed so far must be read before setHost replaces it; the other way round
        // the recorder would get itself as its inner host. With automation in a window the path is
        // recorder, recording host, desktop host.
        m_recorder->setInner(&activeHost());
        setHost(m_recorder.get());
    }
    return true;
}

// Called after m_app is made and before it is launched. A hook is filled in only when the service
// behind it exists in this mode. The lambdas hold raw pointers to objects that shutDown releases,
// so the driver must not run commands after that.
std::unique_ptr<AutomationDriver> DesktopSession::makeDriver() {
    AutomationDriver::Hooks hooks;
    hooks.screenshot = [](const std::string& path, std::string& error) {
        if (!eng::Director::getInstance()->getRunningScene()) {
            error = "no scene is running";
            return false;
        }
        return eng::OffscreenRenderer::saveScreenshot(path, &error);
    };
    // This does more than flush: endAndSave finishes the recording and ends the director as well,
    // so it belongs to the end of a session and not to a save in the middle of play.
    hooks.flushStore = [this] { endAndSave(); };
    hooks.interrupted = [] { return EndSignals::received() != 0; };
    if (SessionRecorder* recorder = m_recorder.get())
        hooks.webMessage = [recorder](const std::string& url) { recorder->webMessage(url); };
    // An application that is not an AppDelegate has no classification to report, so both hooks
    // stay empty.
    if (auto* game = dynamic_cast<AppDelegate*>(m_app.get())) {
        hooks.screenType = [game] { return game->getClassification().screenType; };
        hooks.variant = [game] { return std::string(game->getClassification().variant); };
    }
    // Fills x, y, width and height in that order, in SDL's window coordinates. Headless, the view
    // is not an SdlWindow, so the result is false and the array is left untouched.
    hooks.window = [](int placement[4]) {
        auto* window = dynamic_cast<eng::SdlWindow*>(eng::Application::getView());
        if (!window || !window->sdlWindow()) return false;
        SDL_GetWindowPosition(window->sdlWindow(), &placement[0], &placement[1]);
        SDL_GetWindowSize(window->sdlWindow(), &placement[2], &placement[3]);
        return true;
    };
    hooks.clockNow = [] { return eng::Clock::nowSeconds64(); };
    // While recording, a clock change goes to the recorder instead of straight to the clock, so
    // that it can become part of the recording.
    if (SessionRecorder* recorder = m_recorder.get())
        hooks.setClock = [recorder](int64_t seconds) { recorder->setClock(seconds); };
    else
        hooks.setClock = [](int64_t seconds) { eng::Clock::setFixed(seconds); };
    hooks.hostCallback = automationHostCallback;
    if (DesktopMessageBox* box = m_messageBox) {
        // Taking empties the record: a second request with no new message in between yields an
        // empty array.
        hooks.takeMessages = [box](JsonLine& out) {
            out.beginArray();
            for (const auto& m : box->takeShown())
                out.beginObject().field("title", m.title).field("text", m.text).endObject();
            out.endArray();
        };
        hooks.takeDroppedMessages = [box] { return box->takeDropped(); };
    }
    // Present in a headless session and in a window under automation, but not in a replay, where
    // the replay itself is the host.
    if (RecordingHost* host = m_recordingHost.get()) {
        hooks.takeCalls = [host](JsonLine& out) {
            out.beginArray();
            for (const HostCall& c : host->takeCalls()) writeCall(out, c);
            out.endArray();
        };
        hooks.takeDroppedCalls = [host] { return host->takeDropped(); };
        hooks.answer = [host](const std::string& method, const std::vector<std::string>& args,
                              const std::string& value, std::string& error) {
            // Parsed before anything is stored, so a bad value such as "maybe" leaves the answers
            // already set unchanged.
            std::optional<int> v = RecordingHost::parseAnswerValue(value);
            if (!v) {
                error = "bad value '" + value + "' (true, false or an integer)";
                return false;
            }
            host->setAnswer(method, args, *v);
            return true;
        };
    }
    // At most one of the two recorders is set: RecordingAudio without a window, RecordedAudio
    // around the mixer with one. Both branches hand the driver only the paths of the sounds.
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
