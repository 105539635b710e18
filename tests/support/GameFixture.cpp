/*
 * Runs the whole game headless for a test, on recorders in place of the host, audio, web views,
 * URL opener and message box, with a fixed clock and a seeded random source. SetUp launches with
 * options(), and a test may launch again with its own. Each launch shuts the previous game down,
 * makes a new data directory, installs the recorders and only then starts the AppDelegate and runs
 * one frame. After that the test drives frames and touches through HeadlessRunner and reads the
 * outcome from the scene tree, the store and the recorders.
 */
#include "tests/support/GameFixture.h"
#include "game/app/GameTeardown.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FakeWebView.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/RecordingMessageBox.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/host/Host.h"
#include "game/host/RecordingHost.h"

namespace fs = std::filesystem;

namespace {

const char* const kSystemFontDir = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF";

// Every fake web view alive, so a test can play the page's part.
std::vector<eng::FakeWebView*>& liveWebViews() {
    static std::vector<eng::FakeWebView*> views;
    return views;
}

// Enters itself in the live list on construction and leaves it on destruction, so webViews() never
// hands out a view already destroyed.
class TrackedWebView : public eng::FakeWebView {
public:
    TrackedWebView() { liveWebViews().push_back(this); }
    ~TrackedWebView() override { std::erase(liveWebViews(), this); }
};

// Walks depth first, a node before its children, and goes on below a match. A null node, as when
// no scene is running, adds nothing.
void collect(eng::Node* node, const std::function<bool(eng::Node*)>& pred, std::vector<eng::Node*>& out) {
    if (!node) return;
    if (pred(node)) out.push_back(node);
    for (eng::Node* child : node->getChildren()) collect(child, pred, out);
}

}  // namespace

// One font stands for the whole asset set: without it the result is empty, and launch() builds the
// fallback root.
std::string GameFixture::builtAssetsDir() {
    const std::string dir = PICTURO_ASSETS_DIR;
    std::error_code ec;
    return fs::exists(fs::path(dir) / "ttf" / "Roboto-Light.ttf", ec) ? dir : std::string();
}

GameFixture::GameFixture() = default;
GameFixture::~GameFixture() = default;

void GameFixture::SetUp() {
    launch(options());
}

// The game ends before its directory is removed. The error code keeps a failed removal from
// throwing.
void GameFixture::TearDown() {
    shutdown();
    std::error_code ec;
    if (!m_rootDir.empty()) fs::remove_all(m_rootDir, ec);
}

void GameFixture::launch(const Options& options) {
    shutdown();
    if (m_rootDir.empty()) {
        std::string tmpl = (fs::temp_directory_path() / "picturo-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a mutable buffer. The root is
        // made once per fixture and shared by all its launches.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_rootDir = tmpl;
    }
    // The first launch gets data1/, the second data2/. The earlier directory stays until TearDown,
    // so a relaunch can copy from it; the trailing slash lets callers append a file name directly.
    m_dataDir = m_rootDir + "/data" + std::to_string(++m_launches) + "/";
    fs::create_directories(m_dataDir);

    // Asset roots: the test's own first, then the built assets; without built assets, a root that
    // carries the system's Roboto fonts under the names the game asks for.
    std::vector<std::string> roots = options.assetRootsBefore;
    std::string built = builtAssetsDir();
    if (built.empty()) {
        const fs::path fallback = fs::path(m_rootDir) / "fallback-assets";
        fs::create_directories(fallback / "ttf");
        std::error_code ec;
        for (const char* face : {"Roboto-Light.ttf", "Roboto-Bold.ttf"}) {
            // On a second launch the links already exist; the error this gives is ignored.
            fs::create_symlink(fs::path(kSystemFontDir) / face, fallback / "ttf" / face, ec);
        }
        built = fallback.string();
    }
    roots.push_back(built);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (options.assetSource) {
        // A test's own source replaces the directory roots altogether.
        files->setSearchPaths({});
        files->addSearchSource(options.assetSource, "test-source:");
    } else {
        files->setSearchPaths(roots);
    }
    files->setWritablePath(m_dataDir);

    m_host = std::make_unique<RecordingHost>();
    setHost(m_host.get());
    auto audio = std::make_unique<eng::RecordingAudio>();
    // Ownership moves to the engine on the next line; the raw pointer is kept for reading the
    // recording, and shutdown() clears it.
    m_audio = audio.get();
    eng::AudioEngine::setBackend(std::move(audio));

    eng::WebView::setFactory([] { return std::make_unique<TrackedWebView>(); });
    auto opener = std::make_unique<eng::RecordingUrlOpener>();
    m_urlOpener = opener.get();
    eng::UrlOpener::setImplementation(std::move(opener));
    auto box = std::make_unique<eng::RecordingMessageBox>();
    m_messageBox = box.get();
    eng::MessageBox::setImplementation(std::move(box));
    eng::Clock::setFixed(options.clockSeconds);
    eng::Random::shared().seed(options.seed);

    // The data directory and recorders are in place but the AppDelegate isn't, so this hook can
    // fill the directory, set store values or wrap the host.
    if (options.beforeLaunch) options.beforeLaunch(m_dataDir);

    // A headless view of the wanted frame; the launch sequence reads the frame from it.
    eng::Application::setView(std::make_unique<eng::View>("picturo-test", options.frame));
    // Pictures requested in one frame are decoded and delivered at the start of the next, so loads land
    // on the same frame in every run.
    eng::Director::getInstance()->setWaitForPictureDecodes(options.waitForPictureDecodes);
    if (options.beforeApplication) options.beforeApplication();
    m_app = std::make_unique<AppDelegate>();
    ASSERT_TRUE(m_app->launch());
    m_running = true;
    // This counts as frame 1: a test that needs frame 180 has 179 left to run.
    frames(1);
}

// Called by both launch() and TearDown(); the flag makes a repeated call do nothing.
void GameFixture::shutdown() {
    if (!m_running) return;
    m_running = false;
    // The host recorder is released only after the game has ended, so calls made during teardown
    // still have a receiver.
    endLaunchedGame([this] { m_app.reset(); });
    m_audio = nullptr;
    m_host.reset();
    eng::WebView::setFactory({});
    eng::UrlOpener::setImplementation(nullptr);
    m_urlOpener = nullptr;
    eng::MessageBox::setImplementation(nullptr);
    m_messageBox = nullptr;
    eng::Clock::setSource({});
    eng::resetLogOnce();
}

void GameFixture::advance(double seconds) {
    eng::HeadlessRunner().advance(seconds);
}
void GameFixture::frames(int n) {
    eng::HeadlessRunner().frames(n);
}
void GameFixture::touchDown(eng::Vec2 p) {
    eng::HeadlessRunner().touchDown(p);
}
void GameFixture::touchMove(eng::Vec2 p) {
    eng::HeadlessRunner().touchMove(p);
}
void GameFixture::touchUp(eng::Vec2 p) {
    eng::HeadlessRunner().touchUp(p);
}
void GameFixture::tap(eng::Vec2 p) {
    eng::HeadlessRunner().tap(p);
}
void GameFixture::pressBack() {
    eng::HeadlessRunner().keyBack();
}

// True means a tap was sent to the middle of the node's box, not that the node reacted. A box from
// x 100 to 300 is tapped at x 200.
bool GameFixture::tapNode(const eng::Node* node) {
    if (!node || !isShown(node)) return false;
    const eng::Rect box = worldBox(node);
    tap({box.getMidX(), box.getMidY()});
    return true;
}

void GameFixture::runScene(eng::Scene* scene) {
    eng::Director::getInstance()->replaceScene(scene);
    frames(1);
}

void GameFixture::launchAt(eng::Size frame) {
    Options o = options();
    o.frame = frame;
    launch(o);
}

// Shots in the directory named by the environment are kept; otherwise they go under the fixture's
// root and vanish in TearDown.
std::string GameFixture::screenshotDir() const {
    const char* kept = std::getenv("PICTURO_SCREENSHOT_DIR");
    const std::string dir = kept && *kept ? std::string(kept) : m_rootDir + "/shots";
    std::filesystem::create_directories(dir);
    return dir;
}

eng::Scene* GameFixture::runningScene() const {
    return eng::Director::getInstance()->getRunningScene();
}

std::vector<eng::Node*> GameFixture::findNodes(const std::function<bool(eng::Node*)>& pred) const {
    std::vector<eng::Node*> out;
    collect(runningScene(), pred, out);
    return out;
}

// The first match in tree order: if a parent and its child both match, the parent is returned.
eng::Node* GameFixture::findNode(const std::function<bool(eng::Node*)>& pred) const {
    const auto all = findNodes(pred);
    return all.empty() ? nullptr : all.front();
}

// Covers the node's own content size only; children reaching beyond it don't widen the box.
eng::Rect GameFixture::worldBox(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
}

// One hidden ancestor hides the node. Opacity and position aren't considered, and null yields
// true, which is why tapNode tests for null first.
bool GameFixture::isShown(const eng::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

eng::KeyValueStore& GameFixture::store() const {
    return *eng::KeyValueStore::getInstance();
}
RecordingHost& GameFixture::host() const {
    return *m_host;
}

// One inner list per call, its arguments as text: a single report of a new player gives
// {{"new_player"}}. Calls from before the latest launch are gone, as each launch makes a new
// recorder.
std::vector<std::vector<std::string>> GameFixture::callArgs(const std::string& method) const {
    std::vector<std::vector<std::string>> out;
    for (const HostCall& call : m_host->callsOf(method)) {
        std::vector<std::string> args;
        for (const HostArg& a : call.args) args.push_back(hostArgText(a));
        out.push_back(args);
    }
    return out;
}

std::vector<eng::FakeWebView*> GameFixture::webViews() const {
    return liveWebViews();
}

// Moves the clock without running a frame.
void GameFixture::moveClock(int64_t seconds) {
    eng::Clock::advance(seconds);
}

std::vector<std::string> GameFixture::takeSounds() {
    std::vector<std::string> paths;
    if (!m_audio) return paths;
    for (const auto& play : m_audio->takePlayed()) paths.push_back(play.path);
    return paths;
}
