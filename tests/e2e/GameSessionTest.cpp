/*
 * Runs the picturo binary as a child process, sends it text commands and checks the JSON documents
 * it answers with. The GameSession tests use a headless process on a fresh data directory and can
 * launch again on the same one; the WindowSession tests start their own processes under SDL's
 * dummy drivers. The calls and sounds commands empty their records as they report them, so the
 * order of commands is part of each test.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PicturoProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using rapidjson::Document;
using rapidjson::Value;

namespace {

// The order of the checks matters: rapidjson asserts when a member is looked up on something that
// is not an object, or read as the wrong type. A reply that cannot be parsed simply counts as not
// ok.
bool isOk(const Document& d) {
    return !d.HasParseError() && d.IsObject() && d.HasMember("ok") && d["ok"].IsBool() && d["ok"].GetBool();
}

// The signature must match as well as the name. The document must hold a "calls" array, because
// rapidjson asserts on a missing member.
bool hasCall(const Document& calls, const std::string& method, const std::string& signature) {
    for (const Value& c : calls["calls"].GetArray())
        if (method == c["method"].GetString() && signature == c["signature"].GetString()) return true;
    return false;
}

// The real game launched by the binary: what the game-state commands see.
class GameSession : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "picturo-e2e-game-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_data = pattern;
        // Kept apart from SetUp so that a test can launch a second time on the same data.
        start();
    }
    void TearDown() override {
        // The log belongs to the process object, so it is printed before that object is released.
        if (HasFailure() && m_proc) std::fprintf(stderr, "--- picturo log ---\n%s\n", m_proc->log().c_str());
        m_proc.reset();
        std::error_code ec;
        fs::remove_all(m_data, ec);
    }
    // The new process is created before the old object is released, so a test that launches again
    // must first quit and wait, or two processes would share one data directory.
    void start() {
        m_proc = std::make_unique<PicturoProcess>(
            std::vector<std::string>{"--headless", "--frame", "1080x1920", "--data", m_data, "--seed", "7"});
        ASSERT_TRUE(m_proc->started());
    }
    Document cmd(const std::string& line) { return m_proc->command(line); }

    std::string m_data;
    std::unique_ptr<PicturoProcess> m_proc;
};

TEST_F(GameSession, InfoShowsTheLaunchClassification) {
    Document d = cmd("info");
    ASSERT_TRUE(isOk(d));
    EXPECT_EQ(d["screenType"].GetInt(), 1);  // 1920 / 1080 = 1.78
    EXPECT_STREQ(d["variant"].GetString(), "w1600");
    EXPECT_EQ(d["contentScale"].GetDouble(), 2);
    EXPECT_EQ(d["design"][0].GetDouble(), 800);
    EXPECT_EQ(d["design"][1].GetDouble(), 1416);
    EXPECT_GT(d["scene"].GetStringLength(), 0u);
}

TEST_F(GameSession, LaunchAsksThePlatformAndCountsTheSession) {
    Document calls = cmd("calls");
    ASSERT_TRUE(isOk(calls));
    EXPECT_TRUE(hasCall(calls, "getPlatform", "()I"));
    EXPECT_EQ(calls["dropped"].GetInt(), 0);
    // Taken calls are gone from the record.
    Document again = cmd("calls");
    EXPECT_FALSE(hasCall(again, "getPlatform", "()I"));

    Document store = cmd("store");
    ASSERT_TRUE(isOk(store));
    EXPECT_EQ(store["store"]["session_count"].GetInt(), 1);
    // The first run ends in an orderly way before the relaunch, which reads the count back from
    // the same directory and raises it from 1 to 2.
    EXPECT_TRUE(isOk(cmd("quit")));
    EXPECT_EQ(m_proc->wait(), 0);

    start();
    EXPECT_EQ(cmd("store")["store"]["session_count"].GetInt(), 2);
}

TEST_F(GameSession, AKeyTapPlaysItsSoundAndCallsTheHost) {
    ASSERT_TRUE(m_proc->playFromLaunch()) << m_proc->log();
    // Empties both records, so that what is found below comes from the tap and not from the
    // launch.
    cmd("calls");
    cmd("sounds");
    Document tap = cmd("tapnode type=Key");
    ASSERT_TRUE(isOk(tap));
    EXPECT_TRUE(tap["claimed"].GetBool());
    ASSERT_TRUE(isOk(cmd("advance 0.3")));
    Document sounds = cmd("sounds");
    ASSERT_TRUE(isOk(sounds));
    EXPECT_GE(sounds["sounds"].Size(), 1u);
    EXPECT_TRUE(hasCall(cmd("calls"), "hapticFeedback", "(I)V"));
    // Taken sounds are gone from the record.
    EXPECT_EQ(cmd("sounds")["sounds"].Size(), 0u);
}

TEST_F(GameSession, ClockAnswerAndHostCommands) {
    Document set = cmd("clock 1700000000");
    ASSERT_TRUE(isOk(set));
    EXPECT_EQ(set["clock"].GetInt64(), 1700000000);
    // A plain number sets the clock and a leading plus moves it on: 1700000000 + 86400 =
    // 1700086400.
    EXPECT_EQ(cmd("clock +86400")["clock"].GetInt64(), 1700086400);

    EXPECT_TRUE(isOk(cmd("answer isAdCapped 2 10_MORE_COINS = true")));
    EXPECT_TRUE(isOk(cmd("answer getPlatform = 3")));
    // The same method took true above; a word that is no such value is refused instead of being
    // stored.
    EXPECT_FALSE(isOk(cmd("answer isAdCapped 2 X = maybe")));

    // A video completion with no placement stored grants nothing and changes no coins.
    EXPECT_TRUE(isOk(cmd("host video")));
    EXPECT_TRUE(isOk(cmd("host banner 1.9 100.7")));
    // Product 1 credits 100 coins to the 50 a new player starts with.
    EXPECT_TRUE(isOk(cmd("host iap 1")));
    Document store = cmd("store");
    ASSERT_TRUE(store["store"].HasMember("coins")) << m_proc->log();
    // 50 + 100 leaves no room for a grant from the video completion above.
    EXPECT_EQ(store["store"]["coins"].GetInt(), 150);
    EXPECT_TRUE(store["store"]["purchased_user"].GetBool());
}

// With a window (SDL's dummy video driver here) and automation, host calls are recorded on their way to
// the simulated host: the puzzle screen's banner request shows the simulation's strip.
TEST(WindowSession, RecordedHostCallsReachTheSimulation) {
    // Set before the process is launched, because a running child does not see later changes to
    // its parent's environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const TempDir dir("picturo-e2e-window");
    ASSERT_FALSE(dir.path().empty());
    const std::string pattern = dir.path();
    {
        PicturoProcess p({"--automation", "--frame", "1080x1920", "--data", pattern});
        Document info = p.command("info");
        ASSERT_TRUE(isOk(info)) << p.log();
        EXPECT_EQ(info["frame"][0].GetDouble(), 1080);
        ASSERT_TRUE(p.playFromLaunch()) << p.log();
        Document calls = p.command("calls");
        EXPECT_TRUE(hasCall(calls, "showBannerAd", "()V"));
        // The record alone would not show that the call went any further; the banner's node in the
        // scene does.
        Document banner = p.command("find name=desktop_banner");
        ASSERT_TRUE(isOk(banner));
        ASSERT_EQ(banner["nodes"].Size(), 1u) << p.log();
        EXPECT_NEAR(banner["nodes"][0]["h"].GetDouble(), 150.0 / 1920 * 1416, 0.01);
        EXPECT_TRUE(isOk(p.command("quit")));
        EXPECT_EQ(p.wait(), 0);
    }
}

// The window opens where the last run on the same data directory and frame left it; a placement of
// another frame, or one that cannot be read, is not used.
TEST(WindowSession, ThePlacementOfTheLastRunIsKeptInTheDataDirectory) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const TempDir dir("picturo-e2e-placement");
    ASSERT_FALSE(dir.path().empty());
    const std::string pattern = dir.path();
    const fs::path file = fs::path(pattern) / "window-placement";
    // Runs one whole session and returns the window's numbers as info reports them, or an empty
    // list if there are none. Waiting for the exit means that the run is finished with the
    // placement file before the caller looks at it.
    const auto windowOf = [&pattern](const char* frame) {
        PicturoProcess p({"--automation", "--frame", frame, "--data", pattern});
        Document info = p.command("info");
        std::vector<int> w;
        if (info.IsObject() && info.HasMember("window") && info["window"].IsArray())
            for (const auto& v : info["window"].GetArray()) w.push_back(v.GetInt());
        p.command("quit");
        EXPECT_EQ(p.wait(), 0);
        return w;
    };
    const std::vector<int> first = windowOf("1080x1920");
    // Checked before the cases, since this first window is what each refused placement has to fall
    // back to.
    ASSERT_EQ(first.size(), 4u);
    ASSERT_TRUE(fs::exists(file)) << "no placement kept";
    // The first four numbers of a line are the window and the last two the frame it was kept for.
    // Only the first line is used; the others fail on a frame of 720 1280, on a word in place of a
    // number and on a negative number.
    const struct {
        const char* kept;
        const char* frame;
        std::vector<int> expected;
    } cases[] = {
        {"40 60 300 520 1080 1920", "1080x1920", {40, 60, 300, 520}},
        {"40 60 300 520 720 1280", "1080x1920", first},  // kept for another frame
        {"forty 60 300 520 1080 1920", "1080x1920", first},
        {"40 60 -3 520 1080 1920", "1080x1920", first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        { std::ofstream(file) << c.kept << "\n"; }
        // The stream above sits in its own block, so it is closed and the line written out before
        // the new process reads the file.
        EXPECT_EQ(windowOf(c.frame), c.expected);
    }
}

}  // namespace
