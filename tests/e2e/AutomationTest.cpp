/*
 * Drives the real program as a child process and judges it by its JSON answers, exit codes and the
 * files it leaves. The fixture starts the engine demo headless on its own data directory. A test
 * sends one command line at a time and gets one parsed answer back, so state such as the virtual
 * clock, a held touch or the tap count carries over from command to command. The remaining tests
 * start their own processes: one follows another frame size, others check options, and the last
 * feeds spoilt copies of the assets to the game.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PicturoProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using rapidjson::Document;
using rapidjson::Value;

namespace {

// The order of the conditions matters: rapidjson asserts when a missing member is read or a value
// is read as the wrong type, so each check guards the next. An answer that is unparsable or lacks
// a boolean "ok" counts as a failure instead of stopping the test run.
bool isOk(const Document& d) {
    return !d.HasParseError() && d.IsObject() && d.HasMember("ok") && d["ok"].IsBool() && d["ok"].GetBool();
}

// Reads width and height from a PNG's header; false when the file is no PNG.
bool pngSize(const std::string& path, unsigned& w, unsigned& h) {
    // Twenty-four bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4
    // of chunk type, then 4 each of width and height. A shorter file fails the read, and w and h
    // are written only when both the signature and the chunk type match.
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    // PNG stores these numbers with the highest byte first. A width of 1080 is the bytes 0, 0, 4,
    // 56, which gives 4 * 256 + 56.
    w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

// Searches depth first and tests the node itself before its children, so the first match in tree
// order wins. Only string members can match. The result points into the document that was passed
// in and is valid only as long as that document lives; null means no match.
const Value* findChild(const Value& node, const char* key, const std::string& value) {
    if (node.HasMember(key) && node[key].IsString() && value == node[key].GetString()) return &node;
    if (!node.HasMember("children")) return nullptr;
    for (const Value& c : node["children"].GetArray())
        if (const Value* hit = findChild(c, key, value)) return hit;
    return nullptr;
}

// The engine demo (`--demo`): a fixed layout to check the protocol's mechanics against.
class Automation : public ::testing::Test {
protected:
    // Can be called again to restart on the same data directory, which is how a test sees what the
    // previous run stored. The new process is created before the assignment destroys the old one,
    // so wait for the old one to end first. A failed assertion here leaves only this function, not
    // the test that called it.
    void start(const std::string& frame = "1080x1920") {
        m_proc = std::make_unique<PicturoProcess>(std::vector<std::string>{
            "--headless", "--automation", "--demo", "--frame", frame, "--data", m_data.path()});
        ASSERT_TRUE(m_proc->started());
    }
    void SetUp() override { start(); }
    // Prints the program's log only for a failed test, while the process object still exists.
    void TearDown() override {
        if (HasFailure() && m_proc) std::fprintf(stderr, "--- picturo log ---\n%s\n", m_proc->log().c_str());
    }
    Document cmd(const std::string& line) { return m_proc->command(line); }
    // Reads the count through the label the demo shows, so it checks what a player would see. When
    // the label is not found exactly once, the marker text makes the caller's comparison fail
    // readably instead of indexing an empty array.
    std::string tapCount() {
        Document d = cmd("find name=tap_count");
        if (!isOk(d) || d["nodes"].Size() != 1) return "<missing>";
        return d["nodes"][0]["text"].GetString();
    }

    // Declared before the process so that it is destroyed after it: members go in reverse order,
    // and the directory has to outlast the program using it.
    TempDir m_data;
    std::unique_ptr<PicturoProcess> m_proc;
};

TEST_F(Automation, InfoDescribesFrameDesignAndScene) {
    Document d = cmd("info");
    ASSERT_TRUE(isOk(d));
    EXPECT_EQ(d["frame"][0].GetDouble(), 1080);
    EXPECT_EQ(d["frame"][1].GetDouble(), 1920);
    EXPECT_EQ(d["design"][0].GetDouble(), 800);
    // The design width stays 800 and the height follows the frame's proportions: 800 * 1920 / 1080
    // is about 1422.22, hence the tolerance.
    EXPECT_NEAR(d["design"][1].GetDouble(), 800.0 * 1920 / 1080, 0.01);
    EXPECT_EQ(d["visible"][0].GetDouble(), 800);
    // The demo classifies no screen; it takes the double-definition pictures for a wide frame.
    EXPECT_TRUE(d["screenType"].IsNull());
    EXPECT_STREQ(d["variant"].GetString(), "w1600");
    EXPECT_EQ(d["contentScale"].GetDouble(), 2);
    EXPECT_STREQ(d["scene"].GetString(), "DemoLayer");
    EXPECT_EQ(d["time"].GetDouble(), 0);
}

TEST_F(Automation, TreeNestsTheRunningSceneWithGeometry) {
    Document d = cmd("tree");
    ASSERT_TRUE(isOk(d));
    const Value& root = d["tree"];
    EXPECT_STREQ(root["type"].GetString(), "Scene");
    const Value* button = findChild(root, "name", "tap_button");
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ((*button)["type"].GetString(), "ImageButton");
    EXPECT_STREQ((*button)["image"].GetString(), "demo/button.png");
    EXPECT_EQ((*button)["tag"].GetInt(), 7);
    // A 480 × 180 pixel picture at content scale 2 is 240 × 90 points, centred at (400, 330).
    EXPECT_FLOAT_EQ((*button)["x"].GetFloat(), 280);
    // The position is the corner with the smaller coordinates, not the centre: 400 - 240 / 2 = 280
    // and 330 - 90 / 2 = 285.
    EXPECT_FLOAT_EQ((*button)["y"].GetFloat(), 285);
    EXPECT_FLOAT_EQ((*button)["w"].GetFloat(), 240);
    EXPECT_FLOAT_EQ((*button)["h"].GetFloat(), 90);
    EXPECT_TRUE((*button)["visible"].GetBool());
    EXPECT_EQ((*button)["opacity"].GetInt(), 255);
    EXPECT_EQ((*button)["color"].Size(), 3u);
    EXPECT_TRUE((*button)["children"].IsArray());
    const Value* title = findChild(root, "text", "Picturo engine demo");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ((*title)["type"].GetString(), "Label");
    // A loose bound, since the exact width depends on the font's metrics; it only shows that the
    // text was laid out.
    EXPECT_GT((*title)["w"].GetFloat(), 100);
    const Value* faded = findChild(root, "name", "badge_4");
    ASSERT_NE(faded, nullptr);
    EXPECT_EQ((*faded)["opacity"].GetInt(), 128);
}

TEST_F(Automation, FindFiltersAndOmitsChildren) {
    // A comma joins conditions that must all hold. The result is a flat list, so the nodes come
    // without the nested children that "tree" gives.
    Document sprites = cmd("find type=Sprite,image=demo/badge.png");
    ASSERT_TRUE(isOk(sprites));
    EXPECT_EQ(sprites["nodes"].Size(), 6u);  // five in the row and the spinner
    for (const Value& n : sprites["nodes"].GetArray()) EXPECT_FALSE(n.HasMember("children"));

    Document tagged = cmd("find tag=7,visible=true");
    ASSERT_TRUE(isOk(tagged));
    ASSERT_EQ(tagged["nodes"].Size(), 1u);
    EXPECT_STREQ(tagged["nodes"][0]["name"].GetString(), "tap_button");

    // The rest of the line is the filter, so texts with spaces can be found.
    Document text = cmd("find text=Tap me");
    ASSERT_TRUE(isOk(text));
    EXPECT_EQ(text["nodes"].Size(), 1u);

    Document none = cmd("find name=nothing_here");
    ASSERT_TRUE(isOk(none));
    EXPECT_EQ(none["nodes"].Size(), 0u);
}

TEST_F(Automation, TapsReachTheButtonOnlyWhereItIs) {
    EXPECT_EQ(tapCount(), "Taps: 0");
    Document hit = cmd("tap 400 330");
    ASSERT_TRUE(isOk(hit));
    EXPECT_TRUE(hit["claimed"].GetBool());
    EXPECT_EQ(tapCount(), "Taps: 1");

    // This point is outside the button, which covers 280 to 520 across and 285 to 375 up. The
    // command still succeeds: "ok" speaks of the command, "claimed" of whether a node took the
    // touch.
    Document miss = cmd("tap 20 20");
    ASSERT_TRUE(isOk(miss));
    EXPECT_FALSE(miss["claimed"].GetBool());
    EXPECT_EQ(tapCount(), "Taps: 1");

    // The answer names the point that was tapped, here the middle of the button's box.
    Document node = cmd("tapnode name=tap_button");
    ASSERT_TRUE(isOk(node));
    EXPECT_FLOAT_EQ(node["x"].GetFloat(), 400);
    EXPECT_FLOAT_EQ(node["y"].GetFloat(), 330);
    EXPECT_EQ(tapCount(), "Taps: 2");

    // Phases one by one: a touch that ends off the button is no click.
    EXPECT_TRUE(isOk(cmd("down 400 330")));
    EXPECT_TRUE(isOk(cmd("move 400 600")));
    EXPECT_TRUE(isOk(cmd("up 400 600")));
    EXPECT_EQ(tapCount(), "Taps: 2");
    // The touch may move between down and up as long as it ends on the button: 331 is still within
    // 285 to 375, while the 600 above is not.
    EXPECT_TRUE(isOk(cmd("down 400 330")));
    EXPECT_TRUE(isOk(cmd("up 400 331")));
    EXPECT_EQ(tapCount(), "Taps: 3");

    // Each tap runs one frame.
    Document info = cmd("info");
    // Two taps, one of them a miss, and one tapnode make three frames of 1/60 second, 0.05 in all.
    // The separate down, move and up commands and the queries add no time.
    EXPECT_NEAR(info["time"].GetDouble(), 3.0 / 60, 1e-6);
}

TEST_F(Automation, AdvanceRunsWholeFramesOfTheVirtualClock) {
    // At 60 frames a second 0.2 is 12 frames, and the next second adds 60, making 72 frames or
    // 1.2. The comparison allows only a few units in the last place, so noticeable rounding drift
    // in the clock would fail it. Advancing by 0 is valid and leaves the time as it is.
    Document a = cmd("advance 0.2");
    ASSERT_TRUE(isOk(a));
    EXPECT_DOUBLE_EQ(a["time"].GetDouble(), 0.2);
    Document b = cmd("advance 1");
    EXPECT_DOUBLE_EQ(b["time"].GetDouble(), 1.2);
    Document c = cmd("advance 0");
    EXPECT_DOUBLE_EQ(c["time"].GetDouble(), 1.2);
    EXPECT_DOUBLE_EQ(cmd("info")["time"].GetDouble(), 1.2);
}

TEST_F(Automation, ScreenshotHasTheFramePixelSize) {
    // The space in the name checks that the rest of the line is taken as the path.
    std::string path = m_data.path() + "/shot one.png";
    Document d = cmd("screenshot " + path);
    ASSERT_TRUE(isOk(d)) << m_proc->log();
    unsigned w = 0, h = 0;
    ASSERT_TRUE(pngSize(path, w, h));
    EXPECT_EQ(w, 1080u);
    EXPECT_EQ(h, 1920u);

    // Missing parent directories are not created; the command answers an error instead.
    Document bad = cmd("screenshot " + m_data.path() + "/no/such/dir/x.png");
    EXPECT_FALSE(isOk(bad));
}

// A screenshot replaces only a PNG, through a file renamed into place; anything else at the path stays
// as it was, and nothing is left beside it.
TEST_F(Automation, ScreenshotReplacesOnlyAPng) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(m_data.path()) / "shots";
    fs::create_directories(dir / "a directory");
    const auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each of these must be refused for its own reason: a plain text file, a file holding only the
    // first three bytes of a PNG signature, a link whose name ends in .png but which leads to the
    // text file, and a directory.
    std::ofstream(dir / "notes.txt") << "my notes\n";
    std::ofstream(dir / "short") << "\x89PN";
    fs::create_symlink(dir / "notes.txt", dir / "link.png");
    for (const char* name : {"notes.txt", "short", "link.png", "a directory"}) {
        SCOPED_TRACE(name);
        Document d = cmd("screenshot " + (dir / name).string());
        EXPECT_FALSE(isOk(d));
        EXPECT_NE(std::string(d["error"].GetString()).find("not replaced"), std::string::npos);
    }
    // The text file is also the link's target, so its unchanged content shows that nothing was
    // written through the link either.
    EXPECT_EQ(read(dir / "notes.txt"), "my notes\n");
    EXPECT_EQ(read(dir / "short"), "\x89PN");
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_TRUE(fs::is_directory(dir / "a directory"));

    // An existing PNG (here a picture of another size) is replaced by the screenshot.
    fs::copy_file(PICTURO_FIXTURES_DIR "/red.png", dir / "old.png");
    ASSERT_TRUE(isOk(cmd("screenshot " + (dir / "old.png").string())));
    unsigned w = 0, h = 0;
    ASSERT_TRUE(pngSize((dir / "old.png").string(), w, h));
    EXPECT_EQ(w, 1080u);
    EXPECT_EQ(h, 1920u);
    // Five entries belong here: the directory, the two files, the link and old.png. A name
    // starting with a dot counts 100, so one hidden leftover would give 105.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir))
        entries += e.path().filename().string()[0] == '.' ? 100 : 1;
    EXPECT_EQ(entries, 5) << "a temporary file was left behind";
}

// Runs without the fixture because the frame differs, and without --automation: a headless start
// answers commands as well.
TEST(AutomationFrame, ScreenshotFollowsAnotherFrame) {
    TempDir data;
    PicturoProcess p({"--headless", "--demo", "--frame", "540x720", "--data", data.path()});
    std::string path = data.path() + "/small.png";
    Document d = p.command("screenshot " + path);
    ASSERT_TRUE(isOk(d)) << p.log();
    unsigned w = 0, h = 0;
    ASSERT_TRUE(pngSize(path, w, h));
    EXPECT_EQ(w, 540u);
    EXPECT_EQ(h, 720u);
    Document info = p.command("info");
    // The same width of 800 with other proportions: 800 * 720 / 540 is about 1066.67.
    EXPECT_NEAR(info["design"][1].GetDouble(), 800.0 * 720 / 540, 0.01);
    // 540 pixels wide: the standard-definition pictures, still 240 points wide.
    EXPECT_STREQ(info["variant"].GetString(), "w800");
    Document button = p.command("find name=tap_button");
    EXPECT_FLOAT_EQ(button["nodes"][0]["w"].GetFloat(), 240);
}

TEST_F(Automation, MalformedCommandsAnswerAnErrorAndChangeNothing) {
    // Numbers must be plain decimals in range: hexadecimal forms, nan, inf, a doubled sign and
    // 1e400, which overflows a double, are refused. Coordinates take no leading plus. "up" and
    // "move" fail here because no touch is down, so this list must not follow an open "down".
    // Extra words after a complete command are errors too.
    const char* bad[] = {
        "",
        "bogus",
        "advance",
        "advance x",
        "advance -1",
        "advance 1e9",
        "advance nan",
        "tap 1",
        "tap a b",
        "tap 1 2 3",
        "tap 0x10 5",
        "tap 5 inf",
        "tap +5 5",
        "tap 5 1e400",
        "advance 0x1p-2",
        "tapnode type=Sprite 0x1",
        "clock 0x10",
        "clock +-5",
        "clock +",
        "clock ++5",
        "host iap 0x6",
        "up 1 1",
        "move 1 1",
        "tapnode",
        "tapnode name=nothing",
        "tapnode nokey",
        "tapnode name=tap_button -1",
        "find",
        "find color=red",
        "find tag=x",
        "find visible=maybe",
        "key",
        "key front",
        "key a b",
        "type",
        "type ab!c",
        "tree extra",
        "info now",
        "store x",
        "screenshot",
        "quit now",
        "clock abc",
        "clock +9223372036854775807",
        "clock -99999999999",
        "host",
        "host iap x",
        "host banner 1",
        "host fly",
        "answer",
        "answer = true",
        "answer getPlatform =",
    };
    // All lines go to one process, so an effect of any of them would still show in the checks
    // after the loop.
    for (const char* line : bad) {
        Document d = cmd(line);
        // Even a refusal must be valid JSON; this has to stop the test, since the next line reads
        // a member of the document.
        ASSERT_FALSE(d.HasParseError()) << line;
        EXPECT_FALSE(d["ok"].GetBool()) << line;
        ASSERT_TRUE(d.HasMember("error") && d["error"].IsString()) << line;
        EXPECT_GT(d["error"].GetStringLength(), 0u) << line;
    }
    // An accepted tap or advance would have moved the clock, so a time of 0 shows that none of
    // them ran.
    Document info = cmd("info");
    EXPECT_EQ(info["time"].GetDouble(), 0);
    EXPECT_EQ(tapCount(), "Taps: 0");
    // A down left over from a rejected command would make this fail.
    EXPECT_TRUE(isOk(cmd("down 1 1")));
    // A second down is refused while the first is held, which proves that the first one
    // registered. The up then releases it.
    EXPECT_FALSE(isOk(cmd("down 1 1")));
    EXPECT_TRUE(isOk(cmd("up 1 1")));
}

TEST_F(Automation, KeyBackIsAccepted) {
    EXPECT_TRUE(isOk(cmd("key back")));
}

// The demo keeps its tap count in the store; a restart on the same data directory shows what was
// flushed. The store never commits by itself, so only the flush at the end can have kept it.
TEST_F(Automation, QuitAndEndOfInputFlushTheStore) {
    // The order fixes the expected counts. Both passes share one data directory and tap once each,
    // so the restart after "quit" shows 1 and the one after end of input shows 2.
    for (bool endOfInput : {false, true}) {
        SCOPED_TRACE(endOfInput ? "end of input" : "quit");
        const std::string before = tapCount();
        ASSERT_TRUE(isOk(cmd("tapnode name=tap_button")));
        if (endOfInput) {
            m_proc->closeInput();
        } else {
            EXPECT_TRUE(isOk(cmd("quit")));
            // Nothing follows the answer to quit.
            EXPECT_EQ(m_proc->readLine(2000), "");
        }
        // Waiting comes before the restart: the flush must be finished before another process
        // reads the same directory. Both ways of ending give exit code 0.
        EXPECT_EQ(m_proc->wait(), 0);

        start();
        Document s = cmd("store");
        ASSERT_TRUE(isOk(s));
        ASSERT_TRUE(s["store"].HasMember("demo_taps"));
        EXPECT_EQ(s["store"]["demo_taps"].GetInt(), endOfInput ? 2 : 1);
        EXPECT_NE(tapCount(), before);
    }
}

TEST_F(Automation, AnswersStayOneJsonLineEach) {
    // Text with quotes and control characters comes back escaped, on one line.
    std::string line = m_proc->send("find text=a\"b\\c");
    Document d;
    d.Parse(line.c_str());
    ASSERT_TRUE(isOk(d)) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Bytes that are not UTF-8 are replaced, so a strict reader still takes the line.
    std::string err = m_proc->send("bog\x01us\"\xff\xc3");
    // By default rapidjson lets invalid UTF-8 inside strings pass; with this flag such bytes are a
    // parse error.
    d.Parse<rapidjson::kParseValidateEncodingFlag>(err.c_str());
    ASSERT_FALSE(d.HasParseError()) << err;
    EXPECT_FALSE(d["ok"].GetBool());
    // These three bytes are U+FFFD, the replacement character, in UTF-8.
    EXPECT_NE(std::string(d["error"].GetString()).find("\xEF\xBF\xBD"), std::string::npos);
}

struct BadOption {
    std::vector<std::string> args;
    const char* named;  // what the one-line error must name
};

TEST(CommandLineOptions, BadOptionsExitWithCodeTwoAndOneLine) {
    // The values sit at the edges of what is accepted: 4294967296 is 2^32, one more than 32
    // unsigned bits hold, and a directory cannot be made below /dev/null because that is not a
    // directory. Options without a value refuse one, as in "--headless=yes".
    const BadOption cases[] = {
        {{"--frame", "abc"}, "--frame"},
        {{"--frame", "0x100"}, "--frame"},
        {{"--frame", "1080"}, "--frame"},
        {{"--frame", "1080x-5"}, "--frame"},
        {{"--frame", "99999x100"}, "--frame"},
        {{"--frame"}, "--frame"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", "12ab"}, "--seed"},
        {{"--assets", "/no/such/dir"}, "--assets"},
        {{"--data", ""}, "--data"},
        {{"--bogus"}, "--bogus"},
        {{"--headless=yes"}, "--headless"},
        {{"stray"}, "stray"},
        {{"--demo=1"}, "--demo"},
        {{"--data", "/dev/null/sub"}, "--data"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        int code = PicturoProcess::runToEnd(c.args, out, err);
        std::string what = c.args.empty() ? "" : c.args[0];
        // Code 2 stands for a bad command line; an unusable asset directory gives 1 instead.
        EXPECT_EQ(code, 2) << what;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        // Counting line ends keeps the message to exactly one complete line, and standard output
        // must stay empty.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(out.empty()) << out;
    }
}

TEST(CommandLineOptions, HelpListsEveryOption) {
    // Help was asked for, so it goes to standard output and the exit code is 0, unlike the error
    // for a bad option.
    std::string out, err;
    EXPECT_EQ(PicturoProcess::runToEnd({"--help"}, out, err), 0);
    for (const char* opt :
         {"--frame", "--data", "--assets", "--headless", "--automation", "--seed", "--demo", "--help"})
        EXPECT_NE(out.find(opt), std::string::npos) << opt;
}

TEST(CommandLineOptions, GoodValuesAreAccepted) {
    TempDir data;
    // A value may follow its option after an equals sign or as the next argument; both spellings
    // are used here.
    PicturoProcess p(
        {"--headless", "--demo", "--frame=720x1280", "--seed", "42", "--data", data.path(), "--assets", "."});
    Document d = p.command("info");
    ASSERT_TRUE(isOk(d)) << p.log();
    EXPECT_EQ(d["frame"][0].GetDouble(), 720);
    EXPECT_EQ(d["frame"][1].GetDouble(), 1280);
}

}  // namespace

namespace {

// An asset directory the game cannot use stops `picturo` before any window, with one line naming
// what is missing or damaged; the built assets start.
TEST(CommandLineOptions, UnusableAssetDirectoriesExitWithCodeOneAndOneLine) {
    namespace fs = std::filesystem;
    TempDir root;
    const fs::path built(PICTURO_ASSETS_DIR);
    // A copy of the fonts, the catalogue and the pictures and sheets of the built assets, with one part
    // spoilt.
    const auto assets = [&](const char* name, const std::function<void(const fs::path&)>& spoil) {
        // Every case needs a name of its own, because copy_file fails when the target already
        // exists.
        const fs::path dir = fs::path(root.path()) / name;
        fs::create_directories(dir / "ttf");
        fs::create_directories(dir / "w1600");
        fs::copy_file(built / "levels.json", dir / "levels.json");
        for (const char* f : {"ttf/Roboto-Light.ttf", "ttf/Roboto-Bold.ttf"})
            fs::copy_file(built / f, dir / f);
        // Without the recursive option this copies only the files directly inside the directory.
        fs::copy(built / "w1600", dir / "w1600");
        // Spoiling comes last, on a complete copy, so the part it touches is the only difference
        // from the built assets, which stay as they are.
        spoil(dir);
        return dir.string();
    };
    // Opening the stream empties an existing file, so the text replaces the whole catalogue or
    // sheet.
    const auto write = [](const fs::path& file, const std::string& text) { std::ofstream(file) << text; };
    const std::string empty = root.path() + "/empty";
    fs::create_directories(empty);
    struct Case {
        const char* what;
        std::string dir;
        std::string named;
    };
    // Building this table already makes all the copies, before the first process starts. Puzzles
    // are numbered from 1 in the messages. The 11-letter word is within the 20 keys and is refused
    // for its row alone.
    const Case cases[] = {
        {"an empty directory", empty, "levels.json is missing"},
        {"a truncated catalogue",
         assets("truncated", [&](const fs::path& d) { write(d / "levels.json", R"([{"w":"GAME","i":"ga)"); }),
         "levels.json is damaged"},
        {"a catalogue nested 200,000 levels deep",
         assets("deep",
                [&](const fs::path& d) {
                    // The brackets are balanced, so this is well-formed JSON; only its depth is
                    // the problem. It must end in the ordinary message and exit code, not in a
                    // stack overflow.
                    write(d / "levels.json", std::string(200000, '[') + std::string(200000, ']'));
                }),
         "levels.json is damaged"},
        {"a catalogue without a puzzle",
         assets("none", [&](const fs::path& d) { write(d / "levels.json", "[]"); }),
         "levels.json holds no puzzle"},
        // Every entry is judged, not only the first.
        {"a catalogue whose first entry is not a puzzle",
         assets("first",
                [&](const fs::path& d) { write(d / "levels.json", R"([7, {"w":"GAME","i":"game"}])"); }),
         "levels.json holds an entry that is not a puzzle (number 1 of 2)"},
        {"a catalogue whose last entry is not a puzzle",
         assets("last",
                [&](const fs::path& d) { write(d / "levels.json", R"([{"w":"GAME","i":"game"}, 7])"); }),
         "levels.json holds an entry that is not a puzzle (number 2 of 2)"},
        {"a word of 40 letters",
         assets("long",
                [&](const fs::path& d) {
                    // The raw string is split to insert the 40 letters. The good first puzzle
                    // shows that the check goes on and names the second.
                    write(d / "levels.json",
                          R"([{"w":"GAME","i":"game"},{"w":")" + std::string(40, 'A') + R"(","i":"a"}])");
                }),
         "levels.json holds puzzle 2 (\"" + std::string(40, 'A') +
             "\"), which the board cannot hold: 40 letters, more than the 20 keys"},
        {"a row wider than the board",
         assets("wide",
                [&](const fs::path& d) { write(d / "levels.json", R"([{"w":"ABCDEFGHIJK","i":"a"}])"); }),
         "levels.json holds puzzle 1 (\"ABCDEFGHIJK\"), which the board cannot hold: a row of 11 places"},
        {"a sheet cut short",
         assets("cutsheet",
                [&](const fs::path& d) {
                    // Half the file leaves the XML without its closing tags.
                    const fs::path f = d / "w1600/rgba4_pack2.plist";
                    fs::resize_file(f, fs::file_size(f) / 2);
                }),
         "w1600/rgba4_pack2.plist is damaged"},
        {"a sheet's frame outside its texture",
         assets("farframe",
                [&](const fs::path& d) {
                    // This sheet parses without trouble; the error comes from comparing its frame,
                    // 99999 wide, with the size of the texture.
                    write(d / "w1600/consent.plist",
                          "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a.png</key><dict>"
                          "<key>frame</key><string>{{0,0},{99999,10}}</string></dict></dict></dict></plist>");
                }),
         "w1600/consent.plist is damaged (frame \"a.png\" lies outside w1600/consent.png)"},
        {"a sheet's texture cut short",
         assets("cuttexture",
                [&](const fs::path& d) {
                    // Only the last 100 bytes go, so the header with the picture's size is intact.
                    // Reading the header alone would not notice; the picture data has to be
                    // decoded.
                    const fs::path f = d / "w1600/rgba8_pack1.png";
                    fs::resize_file(f, fs::file_size(f) - 100);
                }),
         "w1600/rgba8_pack1.png is damaged"},
        {"a sheet missing",
         assets("nosheet", [](const fs::path& d) { fs::remove(d / "w1600/rgba4_pack1.webp"); }),
         "w1600/rgba4_pack1.webp is missing"},
        {"no fonts", assets("nofonts", [](const fs::path& d) { fs::remove_all(d / "ttf"); }),
         "ttf/Roboto-Light.ttf is missing"},
        {"no splash sheet",
         assets("nosplash", [](const fs::path& d) { fs::remove(d / "w1600/splash-screen.webp"); }),
         "w1600/splash-screen.webp is missing"},
    };
    TempDir data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out, err;
        EXPECT_EQ(
            PicturoProcess::runToEnd({"--headless", "--data", data.path(), "--assets", c.dir}, out, err), 1);
        // Looks for a part of the message, which leaves room for other text on the line.
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // The counterpart to the cases above: the same options with the built assets end with 0, so
    // the failures come from the spoilt parts and not from the way the program is run.
    std::string out, err;
    EXPECT_EQ(PicturoProcess::runToEnd({"--headless", "--data", data.path(), "--assets", PICTURO_ASSETS_DIR},
                                       out, err),
              0)
        << err;
}

}  // namespace
