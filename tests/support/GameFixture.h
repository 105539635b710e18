#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {
class AssetSource;
class Node;
class Scene;
class KeyValueStore;
class FakeWebView;
class RecordingAudio;
class RecordingMessageBox;
class RecordingUrlOpener;
}  // namespace eng
class RecordingHost;
class AppDelegate;

// Runs the real game headless inside a test: the application is launched with a frame size, a fresh
// temporary data directory (so a fresh store), a recording host, recording (silent) audio and a fake web
// view, on the virtual 60 Hz clock. Tests then advance time, touch the screen, tap nodes and read the
// store, the host calls and the sounds. The launch runs the game's own first scene; runScene() swaps in
// the screen under test. Asynchronous picture loads requested in one frame are decoded and delivered at
// the start of the next, so every run sees them land on the same frame.
//
// Use it as a fixture (TEST_F / TEST_P on a subclass) or call launch() again to restart with another frame.
class GameFixture : public ::testing::Test {
public:
    struct Options {
        eng::Size frame{1080, 1920};  // pixels
        // Asset roots searched before the built assets (small fixture catalogues and pictures).
        std::vector<std::string> assetRootsBefore;
        // When set, the only asset root: every asset is read from it (no directory is searched).
        std::shared_ptr<const eng::AssetSource> assetSource;
        // Run after the data directory exists and before the launch (e.g. to seed the store).
        std::function<void(const std::string& dataDir)> beforeLaunch;
        // Run once the services are set up (the data directory, the host, the clock and the seed) and
        // just before the application launches: e.g. to record the session from its first frame.
        std::function<void()> beforeApplication;
        // The wall clock (seconds since 1970) stands still here until the test moves it.
        int64_t clockSeconds = 1'750'000'000;
        // The shared random generator's seed.
        uint32_t seed = 1;
        // Pictures requested in one frame land at the start of the next; false lets them arrive when
        // they are decoded, as in a window.
        bool waitForPictureDecodes = true;
    };

    // The built assets, or "" when they have not been built.
    static std::string builtAssetsDir();

protected:
    GameFixture();
    ~GameFixture() override;

    // Options for the launch that SetUp does; override in a derived fixture.
    virtual Options options() const { return {}; }
    void SetUp() override;
    void TearDown() override;

    // Shuts down whatever runs, then launches the application anew (a new data directory each time).
    void launch(const Options& options);
    // launch() with this fixture's options at a frame of `frame` pixels.
    void launchAt(eng::Size frame);
    // Where a screenshot test keeps its pictures: PICTURO_SCREENSHOT_DIR when set (docs/screenshots holds
    // the ones looked at), else a folder of this test's own temporary root. Created.
    std::string screenshotDir() const;
    // Ends the run and destroys every engine and game singleton (the data directory stays until the end).
    void shutdown();

    // Simulated time in whole frames of 1/60 s: advance(0.2) runs 12 frames.
    void advance(double seconds);
    void frames(int n);

    // Touches in design points (origin bottom-left). tap = began, one frame, ended.
    void touchDown(eng::Vec2 p);
    void touchMove(eng::Vec2 p);
    void touchUp(eng::Vec2 p);
    void tap(eng::Vec2 p);
    // Taps the centre of the node's world bounding box; false (and nothing tapped) when the node is
    // missing or not visible.
    bool tapNode(const eng::Node* node);
    void pressBack();

    // Replaces the running scene without a transition and runs one frame, so the new screen is entered.
    void runScene(eng::Scene* scene);
    eng::Scene* runningScene() const;

    // Every node of the running scene (depth first, in child order) that the predicate accepts.
    std::vector<eng::Node*> findNodes(const std::function<bool(eng::Node*)>& pred) const;
    eng::Node* findNode(const std::function<bool(eng::Node*)>& pred) const;
    // The world bounding box of a node in design points.
    static eng::Rect worldBox(const eng::Node* node);
    // The node and every ancestor are visible.
    static bool isShown(const eng::Node* node);

    eng::KeyValueStore& store() const;
    RecordingHost& host() const;
    // The recorded host calls of one method, oldest first, as the texts of their arguments.
    std::vector<std::vector<std::string>> callArgs(const std::string& method) const;
    // The sound files played since the last call.
    std::vector<std::string> takeSounds();
    // The web views the game has made that are still alive, oldest first.
    std::vector<eng::FakeWebView*> webViews() const;
    eng::RecordingUrlOpener& urlOpener() const { return *m_urlOpener; }
    eng::RecordingMessageBox& messageBox() const { return *m_messageBox; }
    // Moves the wall clock on by `seconds`.
    void moveClock(int64_t seconds);
    const std::string& dataDir() const { return m_dataDir; }

private:
    std::string m_rootDir;  // removed at the end of the test
    std::string m_dataDir;
    int m_launches = 0;
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<RecordingHost> m_host;
    eng::RecordingAudio* m_audio = nullptr;            // owned by the audio engine
    eng::RecordingUrlOpener* m_urlOpener = nullptr;    // owned by UrlOpener
    eng::RecordingMessageBox* m_messageBox = nullptr;  // owned by MessageBox
    bool m_running = false;
};
