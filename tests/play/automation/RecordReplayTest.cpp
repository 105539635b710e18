// Sessions recorded with --record and replayed headless with --replay, on the real `picturo` binary. The
// window session runs on SDL's dummy video driver so the suite needs no display (a run under a virtual X
// display is the same code path with another driver).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/play/automation/AutomationPlay.h"

namespace fs = std::filesystem;
using namespace play_automation;

namespace {

std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

void writeLines(const fs::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file);
    for (const auto& l : lines) out << l << '\n';
}

struct Replay {
    int code;
    std::string out, err;
};

Replay replay(const fs::path& file, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--replay", file.string(), "--assets", PICTURO_ASSETS_DIR};
    args.insert(args.end(), extra.begin(), extra.end());
    Replay r{};
    r.code = PicturoProcess::runToEnd(args, r.out, r.err);
    return r;
}

class RecordReplay : public ::testing::Test {
protected:
    void SetUp() override {
        answers = catalogueAnswers();
        if (answers.size() < 2) GTEST_SKIP() << "the built catalogue is missing";
        std::string pattern = (fs::temp_directory_path() / "picturo-record-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // The game in a window (dummy video and audio) on this test's data directory, recording to `file`.
    std::vector<std::string> windowRecording(const fs::path& file) const {
        return {"--automation",          "--frame",  "1080x1920",  "--assets", PICTURO_ASSETS_DIR, "--data",
                (dir / "data").string(), "--record", file.string()};
    }
    static PicturoProcess::Launch windowLaunch() {
        PicturoProcess::Launch launch;
        launch.env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        return launch;
    }

    // Two puzzles typed on the keyboard in a window, with the expose dialog bought by a video in
    // between and the side menu opened and closed.
    void recordWindowSession(const fs::path& file) {
        PicturoProcess p(windowRecording(file), windowLaunch());
        ASSERT_TRUE(p.started());
        const auto ok = [&p](const std::string& cmd) {
            rapidjson::Document d = p.command(cmd);
            ASSERT_TRUE(d.IsObject() && d["ok"].GetBool()) << cmd << "\n" << p.log();
        };
        ASSERT_TRUE(p.playFromLaunch()) << p.log();
        ok("advance 0.5");
        ok("type " + answers[0]);
        ok("advance 1");
        ok("key enter");
        ok("advance 1");
        ok("key 1");  // the expose dialog
        ok("advance 0.5");
        ok("tapnode image=hint_watch_ad.png");
        ok("advance 0.3");
        ok("tapnode name=desktop_overlay_button_0");  // the simulation's "Watch to the end"
        ok("advance 1.5");
        EXPECT_EQ(storeInt(p, "ach_3"), 1) << "the video did not expose a letter";
        ok("tapnode image=menu.png");
        ok("advance 0.5");
        ok("key escape");
        ok("advance 0.5");
        // The exposed letter goes back too, then the whole answer is typed.
        for (std::size_t i = 0; i < answers[1].size(); ++i) ok("key backspace");
        ok("type " + answers[1]);
        ok("advance 1");
        ok("key enter");
        ok("advance 1");
        EXPECT_EQ(storeInt(p, "pos"), 2) << p.log();
        ok("quit");
        EXPECT_EQ(p.wait(), 0);
    }

    std::vector<std::string> answers;
    fs::path dir;
};

}  // namespace

TEST_F(RecordReplay, WindowSessionReplaysHeadlessAndOneEventLessIsADifference) {
    const fs::path file = dir / "window.jsonl";
    recordWindowSession(file);
    if (HasFatalFailure()) return;
    const std::vector<std::string> lines = readLines(file);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_NE(lines.front().find("\"host\":\"desktop\""), std::string::npos);

    Replay same = replay(file);
    EXPECT_EQ(same.code, 0) << same.out << same.err;
    EXPECT_NE(same.out.find("\"ok\":true"), std::string::npos) << same.out;

    // Without the press on "Watch to the end", no video completes: the replay differs.
    std::vector<std::string> cut;
    bool removed = false;
    int touches = 0;
    for (const std::string& l : lines) {
        // The fifth touch of the session is the one on the overlay's button (after the first run's
        // terms and consent, play on the home screen and the video button).
        if (l.find("\"event\":\"touch\"") != std::string::npos &&
            l.find("\"phase\":\"began\"") != std::string::npos && ++touches == 5) {
            removed = true;
            continue;
        }
        cut.push_back(l);
    }
    ASSERT_TRUE(removed);
    writeLines(dir / "cut.jsonl", cut);
    Replay differs = replay(dir / "cut.jsonl");
    EXPECT_EQ(differs.code, 1) << differs.out << differs.err;
    EXPECT_NE(differs.out.find("\"difference\":\"frame "), std::string::npos) << differs.out;
}

TEST_F(RecordReplay, DamagedRecordingsAreRefusedWithTheirLine) {
    const fs::path file = dir / "headless.jsonl";
    {
        PicturoProcess p({"--headless", "--assets", PICTURO_ASSETS_DIR, "--data", (dir / "data").string(),
                          "--seed", "3", "--record", file.string()});
        p.command("advance 0.5");
        p.command("type " + answers[0]);
        p.command("advance 1");
        p.command("quit");
        ASSERT_EQ(p.wait(), 0);
    }
    const std::vector<std::string> lines = readLines(file);
    ASSERT_GT(lines.size(), 4u);
    const auto numbered = [](std::size_t n) { return "line " + std::to_string(n) + ": "; };
    std::string whole;
    for (const auto& l : lines) whole += l + "\n";
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += "{\"c\":";
    deep += "null" + std::string(3000, '}');
    const struct {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"cut inside a line", whole.substr(0, whole.size() - 20),
         numbered(lines.size()) + "the last line has no"},
        {"cut after a line", lines[0] + "\n" + lines[1] + "\n",
         numbered(3) + "the recording ends without its end"},
        {"empty", "", numbered(1) + "the recording is empty"},
        {"not JSON", lines[0] + "\n{\"frame\":1,\n" + whole, numbered(2) + "not JSON"},
        {"unknown key",
         lines[0] + "\n{\"frame\":1,\"event\":\"key\",\"phase\":\"pressed\",\"key\":\"f13\"}\n",
         numbered(2) + "unknown key 'f13'"},
        {"frames backwards",
         lines[0] +
             "\n{\"frame\":9,\"event\":\"clock\",\"t\":5}\n{\"frame\":8,\"event\":\"clock\",\"t\":5}\n",
         numbered(3) + "frame 8 comes after a later one"},
        {"no start", lines[1] + "\n", numbered(1) + "a recording begins with its start line"},
        {"after the end", whole + lines[1] + "\n", numbered(lines.size() + 1) + "text after the end line"},
        {"a frame beyond a day", lines[0] + "\n{\"frame\":99999999999,\"event\":\"clock\",\"t\":5}\n",
         numbered(2) + "\"frame\" must be an integer"},
        {"deep tree", whole.substr(0, whole.find("\"tree\":")) + "\"tree\":" + deep + "}\n",
         numbered(lines.size()) + "\"tree\" nests deeper than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path bad = dir / "bad.jsonl";
        std::ofstream(bad, std::ios::binary) << c.text;
        Replay r = replay(bad);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "a refused recording is not replayed at all";
    }

    // A data directory that holds a game is not overwritten by a replay.
    Replay occupied = replay(file, {"--data", (dir / "data").string()});
    EXPECT_EQ(occupied.code, 2);
    EXPECT_NE(occupied.err.find("already holds a saved game"), std::string::npos) << occupied.err;
    // An empty one takes the replay and keeps its end state.
    Replay into = replay(file, {"--data", (dir / "fresh").string()});
    EXPECT_EQ(into.code, 0) << into.out << into.err;
    EXPECT_TRUE(fs::exists(dir / "fresh" / "store.sqlite"));
}

// A name that is no regular file is refused for what it is, with the exit of a damaged recording: a
// FIFO without a writer is never opened to wait on (the run would hang), a directory is no "empty"
// recording. A link to a recording is followed.
TEST_F(RecordReplay, NamesThatAreNoRegularFileAreRefusedForWhatTheyAre) {
    const fs::path fifo = dir / "pipe.jsonl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.jsonl");
    const struct {
        fs::path file;
        const char* expected;
    } cases[] = {
        {fifo, "it is a FIFO (named pipe), not a regular file"},
        {dir / "folder.jsonl", "it is a directory, not a regular file"},
        {"/dev/null", "it is a character device, not a regular file"},
        {dir / "missing.jsonl", "cannot read the recording"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        Replay r = replay(c.file);
        EXPECT_EQ(r.code, 2) << r.err;
        const std::string named = std::string(1, '\'').append(c.file.string()).append("': ");
        EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const fs::path file = dir / "headless.jsonl";
    {
        PicturoProcess p({"--headless", "--assets", PICTURO_ASSETS_DIR, "--data", (dir / "data").string(),
                          "--seed", "4", "--record", file.string()});
        p.command("advance 0.5");
        p.command("quit");
        ASSERT_EQ(p.wait(), 0);
    }
    fs::create_symlink(file, dir / "link.jsonl");
    Replay linked = replay(dir / "link.jsonl");
    EXPECT_EQ(linked.code, 0) << linked.out << linked.err;
}

// A session quit while the completion overlay is open: the recording ends at the last frame played,
// before the screens leave, and the replay ends there too, so its own teardown (the puzzle screen hiding
// the banner, the coins it credits) is no difference. A call made at another frame names both frames.
TEST_F(RecordReplay, AQuitOverTheOverlayReplaysToTheSameEndAndAFrameDifferenceNamesBothFrames) {
    const fs::path file = dir / "overlay.jsonl";
    {
        PicturoProcess p(windowRecording(file), windowLaunch());
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.playFromLaunch()) << p.log();
        p.command("type " + answers[0]);
        p.command("advance 0.4");
        ASSERT_NE(p.send("find name=continue").find("\"name\":\"continue\""), std::string::npos) << p.log();
        p.command("quit");
        EXPECT_EQ(p.wait(), 0);
    }
    Replay same = replay(file);
    EXPECT_EQ(same.code, 0) << same.out << same.err;
    EXPECT_EQ(same.err.find("does not have"), std::string::npos) << same.err;

    std::vector<std::string> lines = readLines(file);
    std::string recordedFrame;
    for (std::string& l : lines) {
        if (l.find("\"method\":\"hapticFeedback\"") == std::string::npos) continue;
        const std::size_t at = l.find("\"frame\":") + 8;
        const std::size_t end = l.find(',', at);
        recordedFrame = l.substr(at, end - at);
        l.replace(at, end - at, std::to_string(std::stoll(recordedFrame) + 1));
        break;
    }
    ASSERT_FALSE(recordedFrame.empty());
    writeLines(dir / "late.jsonl", lines);
    Replay late = replay(dir / "late.jsonl");
    EXPECT_EQ(late.code, 1);
    const std::string later = std::to_string(std::stoll(recordedFrame) + 1);
    EXPECT_NE(late.out.find("at frame " + later + " in the recording, hapticFeedback(1) at frame " +
                            recordedFrame + " in the replay"),
              std::string::npos)
        << late.out;
}

// A page's message (here the more-apps page's "back") is an input of its own: recorded with its frame,
// and replayed, so the session ends on the puzzle screen in the replay too.
TEST_F(RecordReplay, APageMessageIsRecordedAndReplayed) {
    const fs::path file = dir / "web.jsonl";
    {
        PicturoProcess p(windowRecording(file), windowLaunch());
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.playFromLaunch()) << p.log();
        p.command("tapnode name=menu");
        p.command("advance 0.5");
        p.command("tapnode name=more_apps");
        p.command("advance 0.5");
        ASSERT_EQ(p.screen(), "MoreAppsScene") << p.log();
        rapidjson::Document back = p.command("web message quarvine:back");
        ASSERT_TRUE(back.IsObject() && back["ok"].GetBool()) << p.log();
        p.command("advance 0.5");
        ASSERT_EQ(p.screen(), "GameScene");
        p.command("quit");
        EXPECT_EQ(p.wait(), 0);
    }
    std::vector<std::string> lines = readLines(file);
    const auto web = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("\"event\":\"web\",\"url\":\"quarvine:back\"") != std::string::npos;
    });
    ASSERT_NE(web, lines.end());
    Replay same = replay(file);
    EXPECT_EQ(same.code, 0) << same.out << same.err;

    lines.erase(web);
    writeLines(dir / "no-message.jsonl", lines);
    Replay without = replay(dir / "no-message.jsonl");
    EXPECT_EQ(without.code, 1) << without.out;
}
