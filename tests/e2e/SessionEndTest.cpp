// Whatever ends a session, headless or in a window, while the completion overlay holds 3 earned coins:
// `quit`, the end of the automation input, SIGTERM, SIGINT or SIGHUP. Each ends the game as `quit`
// does: the coins are credited, then the store is committed, the exit code is 0, and one log line says
// what was saved.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "PicturoProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

enum class End { Quit, EndOfInput, Term, Int, Hup };

struct Case {
    // Picks the first argument, --automation for a window or --headless without one.
    bool window;
    End end;
    // Becomes the suffix of the test's name through the generator below, so it must be unique in
    // the list and a valid gtest name.
    const char* name;
};

// The order of the checks matters: HasMember may be asked only of an object, and GetBool only of a
// bool, so a reply that is broken or of another shape gives false instead of tripping a rapidjson
// assertion.
bool isOk(const rapidjson::Document& d) {
    return !d.HasParseError() && d.IsObject() && d.HasMember("ok") && d["ok"].IsBool() && d["ok"].GetBool();
}

class SessionEnd : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
    // Declared before m_data, because members are initialised in this order and the reference is
    // taken from m_dir.
    TempDir m_dir;
    const std::string& m_data = m_dir.path();
};

TEST_P(SessionEnd, CreditsTheOverlaysCoinsThenSavesAndExitsZero) {
    const Case& c = GetParam();
    std::vector<std::string> args{"--frame", "1080x1920", "--data", m_data, "--seed", "3"};
    args.insert(args.begin(), c.window ? "--automation" : "--headless");
    if (c.window) {
        // Set before the process is constructed, so that it can inherit them. SDL's dummy drivers
        // let the window cases run without a display or a sound device.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    int coinsAtSolve = 0;
    std::string log;
    {
        // The inner block ends this process object before the second one opens the same data
        // directory; the log is copied out because it is checked after the block.
        PicturoProcess p(args);
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.playFromLaunch()) << p.log();
        rapidjson::Document store = p.command("store");
        ASSERT_TRUE(isOk(store));
        // A store with no coins entry counts as 50, so the balance expected after the 3 earned
        // coins is then 53.
        coinsAtSolve = store["store"].HasMember("coins") ? store["store"]["coins"].GetInt() : 50;
        ASSERT_TRUE(isOk(p.command("type MAN"))) << p.log();
        // Gives the solved puzzle game time to bring up the overlay, which the single continue
        // node then proves. Without that check a session could end before there are pending coins
        // to credit.
        ASSERT_TRUE(isOk(p.command("advance 0.5")));
        rapidjson::Document overlay = p.command("find name=continue");
        ASSERT_TRUE(isOk(overlay));
        ASSERT_EQ(overlay["nodes"].Size(), 1u) << "the completion overlay is open";

        // Only quit has a reply to check. The end of input and the signals are judged by the exit
        // code, the log and the stored data.
        switch (c.end) {
            case End::Quit:
                EXPECT_TRUE(isOk(p.command("quit")));
                break;
            case End::EndOfInput:
                p.closeInput();
                break;
            case End::Term:
                kill(p.pid(), SIGTERM);
                break;
            case End::Int:
                kill(p.pid(), SIGINT);
                break;
            case End::Hup:
                kill(p.pid(), SIGHUP);
                break;
        }
        // The log is read after the wait, so that it can hold the line written during shutdown.
        EXPECT_EQ(p.wait(), 0) << p.log();
        log = p.log();
    }
    EXPECT_NE(log.find("saved " + std::to_string(coinsAtSolve + 3) + " coins at puzzle index 1"),
              std::string::npos)
        << log;

    // What the next start finds.
    PicturoProcess next({"--headless", "--data", m_data});
    rapidjson::Document store = next.command("store");
    ASSERT_TRUE(isOk(store)) << next.log();
    // Gives -1 for an entry that is missing or not an int, so the comparison fails with a readable
    // value instead of an assertion in GetInt.
    auto stored = [&](const char* key) {
        const auto& values = store["store"];
        return values.HasMember(key) && values[key].IsInt() ? values[key].GetInt() : -1;
    };
    EXPECT_EQ(stored("coins"), coinsAtSolve + 3);
    EXPECT_EQ(stored("pos"), 1);
    EXPECT_TRUE(isOk(next.command("quit")));
}

INSTANTIATE_TEST_SUITE_P(
    , SessionEnd,
    ::testing::Values(Case{false, End::Quit, "HeadlessQuit"},
                      Case{false, End::EndOfInput, "HeadlessEndOfInput"},
                      Case{false, End::Term, "HeadlessSigterm"}, Case{false, End::Int, "HeadlessSigint"},
                      Case{false, End::Hup, "HeadlessSighup"}, Case{true, End::Quit, "WindowQuit"},
                      Case{true, End::Term, "WindowSigterm"}, Case{true, End::Int, "WindowSigint"},
                      Case{true, End::Hup, "WindowSighup"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
