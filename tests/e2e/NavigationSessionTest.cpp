// A player's round through the real binary: the splash, home, a puzzle solved, home again, play again, and
// back on home ending the game with everything saved.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PicturoProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using rapidjson::Document;

namespace {

struct Point {
    float x, y;
};

std::vector<Point> centres(const Document& d) {
    std::vector<Point> out;
    if (!d.IsObject() || !d.HasMember("nodes")) return out;
    for (const auto& n : d["nodes"].GetArray())
        out.push_back({n["x"].GetFloat() + n["w"].GetFloat() / 2, n["y"].GetFloat() + n["h"].GetFloat() / 2});
    return out;
}

// The answer of puzzle k as the keys spell it.
std::string answerAt(rapidjson::SizeType k) {
    std::ifstream in(std::string(PICTURO_ASSETS_DIR) + "/levels.json");
    std::stringstream text;
    text << in.rdbuf();
    Document doc;
    doc.Parse(text.str().c_str());
    if (!doc.IsArray() || doc.Size() <= k || !doc[k].IsObject() || !doc[k].HasMember("w")) return "";
    std::string answer;
    for (char c : std::string(doc[k]["w"].GetString()))
        if (c != ' ' && c != '^') answer += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return answer;
}

int storeInt(PicturoProcess& p, const char* key) {
    Document d = p.command("store");
    if (!d.IsObject() || !d.HasMember("store") || !d["store"].HasMember(key) || !d["store"][key].IsInt())
        return -1;
    return d["store"][key].GetInt();
}

// Taps the keys of `word`, each on a key still at home, found by the letter it shows.
bool typeWord(PicturoProcess& p, const std::string& word) {
    const std::vector<Point> homes = centres(p.command("find type=Key,visible=true"));
    std::vector<bool> used(homes.size(), false);
    for (char c : word) {
        bool tapped = false;
        for (const Point& l : centres(p.command(std::string("find text=") + c + ",visible=true"))) {
            for (std::size_t k = 0; k < homes.size() && !tapped; ++k) {
                if (used[k] || std::fabs(homes[k].x - l.x) > 1 || std::fabs(homes[k].y - l.y) > 1) continue;
                used[k] = true;
                std::ostringstream tap;
                tap << "tap " << l.x << " " << l.y;
                p.command(tap.str());
                tapped = true;
            }
            if (tapped) break;
        }
        if (!tapped) return false;
    }
    return true;
}

}  // namespace

TEST(NavigationSession, SplashHomePuzzleHomeAndPlayAgain) {
    const std::string answer = answerAt(0);
    if (answer.empty()) GTEST_SKIP() << "the built catalogue is missing";
    const TempDir dir("picturo-e2e-nav");
    ASSERT_FALSE(dir.path().empty());
    const std::string pattern = dir.path();
    const std::vector<std::string> args = {"--headless", "--frame",          "1080x1920", "--seed", "3",
                                           "--assets",   PICTURO_ASSETS_DIR, "--data",    pattern};
    {
        PicturoProcess p(args);
        ASSERT_TRUE(p.started());
        EXPECT_EQ(p.screen(), "SplashScene");
        p.command("advance 2.9");
        EXPECT_EQ(p.screen(), "SplashScene") << "home came before 3 s";
        p.command("advance 0.2");
        ASSERT_EQ(p.screen(), "HomeScene") << p.log();
        p.command("advance 0.35");
        p.command("tapnode name=play");
        p.command("advance 0.3");
        ASSERT_EQ(p.screen(), "GameScene") << p.log();

        ASSERT_TRUE(typeWord(p, answer)) << answer;
        p.command("advance 0.35");
        ASSERT_TRUE(p.command("tapnode image=yac_continue.png")["ok"].GetBool()) << "no completion overlay";
        p.command("advance 1");
        EXPECT_EQ(storeInt(p, "pos"), 1);
        EXPECT_EQ(storeInt(p, "coins"), 53);

        p.command("tapnode name=back");
        p.command("advance 0.3");
        ASSERT_EQ(p.screen(), "HomeScene");
        p.command("advance 0.35");
        p.command("tapnode name=play");
        p.command("advance 0.3");
        ASSERT_EQ(p.screen(), "GameScene");
        // The next puzzle is set up: one slot per letter of its answer.
        EXPECT_EQ(centres(p.command("find image=key-grayed.png")).size(), answerAt(1).size());

        // Back to home with the key, and back there ends the game: the answer comes, then the exit.
        p.command("advance 0.4");
        p.command("key back");
        p.command("advance 0.3");
        ASSERT_EQ(p.screen(), "HomeScene");
        Document last = p.command("key back");
        EXPECT_TRUE(last.IsObject() && last["ok"].GetBool());
        EXPECT_EQ(p.wait(), 0) << p.log();
    }
    {
        // Everything was saved on the way out.
        PicturoProcess again(args);
        EXPECT_EQ(storeInt(again, "pos"), 1);
        EXPECT_EQ(storeInt(again, "coins"), 53);
        EXPECT_EQ(storeInt(again, "session_count"), 2);
    }
}

// In the window (SDL's dummy video driver here), back on the home screen closes the game the same way.
TEST(NavigationSession, BackOnHomeEndsTheWindowedGameWithTheStoreSaved) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const TempDir dir("picturo-e2e-nav-window");
    ASSERT_FALSE(dir.path().empty());
    const std::string pattern = dir.path();
    const std::vector<std::string> args = {"--automation", "--frame", "1080x1920", "--data", pattern};
    {
        PicturoProcess p(args);
        ASSERT_TRUE(p.started());
        p.command("advance 3.2");
        ASSERT_TRUE(p.answerTermsIfShown()) << p.log();
        ASSERT_EQ(p.screen(), "HomeScene") << p.log();
        ASSERT_TRUE(p.command("tapnode name=sound")["ok"].GetBool());  // sound off
        p.command("key back");
        EXPECT_EQ(p.wait(), 0) << p.log();
    }
    {
        PicturoProcess again(args);
        Document store = again.command("store");
        ASSERT_TRUE(store.IsObject() && store["store"].HasMember("sound"));
        EXPECT_FALSE(store["store"]["sound"].GetBool());
    }
}
