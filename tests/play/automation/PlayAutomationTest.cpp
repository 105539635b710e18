// Fifty puzzles in a row through the automation protocol, driving the real `picturo` binary headless.
// Keys are found by their letters in the `find` answers, as a player would find them on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <rapidjson/document.h>

#include "tests/e2e/PicturoProcess.h"

namespace fs = std::filesystem;

namespace {

struct Box {
    float x, y;  // centre
};

std::vector<std::string> catalogueAnswers() {
    std::ifstream in(std::string(PICTURO_ASSETS_DIR) + "/levels.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    std::vector<std::string> out;
    if (!doc.IsArray()) return out;
    for (const auto& e : doc.GetArray()) {
        std::string w = e.IsObject() && e.HasMember("w") && e["w"].IsString() ? e["w"].GetString() : "";
        std::string a;
        for (char c : w) {
            if (c != ' ' && c != '^') a += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        out.push_back(a);
    }
    return out;
}

std::vector<Box> centres(const rapidjson::Document& answer) {
    std::vector<Box> out;
    if (!answer.IsObject() || !answer.HasMember("nodes")) return out;
    for (const auto& n : answer["nodes"].GetArray()) {
        out.push_back({n["x"].GetFloat() + n["w"].GetFloat() / 2, n["y"].GetFloat() + n["h"].GetFloat() / 2});
    }
    return out;
}

bool near(Box a, Box b) {
    return std::fabs(a.x - b.x) < 1 && std::fabs(a.y - b.y) < 1;
}

int storeInt(PicturoProcess& p, const char* key) {
    rapidjson::Document d = p.command("store");
    if (!d.IsObject() || !d.HasMember("store") || !d["store"].HasMember(key)) return -1;
    const auto& v = d["store"][key];
    return v.IsInt() ? v.GetInt() : (v.IsObject() && v.HasMember("value") ? v["value"].GetInt() : -1);
}

}  // namespace

TEST(PlayAutomation, FiftyPuzzlesInARow) {
    const std::vector<std::string> answers = catalogueAnswers();
    if (answers.size() < 50) GTEST_SKIP() << "the built catalogue is missing";
    const fs::path data = fs::temp_directory_path() / ("picturo-play-e2e-" + std::to_string(getpid()));
    fs::create_directories(data);
    PicturoProcess p({"--headless", "--automation", "--frame", "1080x1920", "--seed", "7", "--assets",
                      PICTURO_ASSETS_DIR, "--data", data.string()});
    ASSERT_TRUE(p.started());
    rapidjson::Document info = p.command("info");
    ASSERT_TRUE(info.IsObject() && info["ok"].GetBool()) << p.log();
    ASSERT_STREQ(info["scene"].GetString(), "GameScene") << "the game does not open on the puzzle screen";
    p.command("advance 0.5");

    int coins = storeInt(p, "coins");
    if (coins < 0) coins = 50;  // nothing written yet: the first-launch balance
    for (int k = 0; k < 50; ++k) {
        SCOPED_TRACE("puzzle " + std::to_string(k));
        // At every set-up all keys are at home: their boxes are the home places.
        const std::vector<Box> homes = centres(p.command("find type=Key,visible=true"));
        ASSERT_EQ(homes.size(), 20u) << p.log();
        std::vector<bool> used(homes.size(), false);
        for (char c : answers[static_cast<std::size_t>(k)]) {
            const std::vector<Box> labels =
                centres(p.command(std::string("find text=") + c + ",visible=true"));
            bool tapped = false;
            for (const Box& l : labels) {
                for (std::size_t h = 0; h < homes.size() && !tapped; ++h) {
                    if (used[h] || !near(l, homes[h])) continue;
                    used[h] = true;
                    std::ostringstream cmd;
                    cmd << "tap " << l.x << " " << l.y;
                    rapidjson::Document t = p.command(cmd.str());
                    ASSERT_TRUE(t.IsObject() && t["ok"].GetBool());
                    tapped = true;
                }
                if (tapped) break;
            }
            ASSERT_TRUE(tapped) << "no key at home carries " << c;
        }
        p.command("advance 0.35");  // the last flight lands, the overlay opens, the index advances
        // The rate prompt opens once, over the 16th puzzle's overlay; the back key closes it.
        const std::size_t prompts = centres(p.command("find type=RateAppDialog")).size();
        ASSERT_EQ(prompts, k == 15 ? 1u : 0u);
        if (prompts) {
            p.command("key back");
            p.command("advance 0.3");
        }
        const std::vector<Box> cont = centres(p.command("find image=yac_continue.png,visible=true"));
        ASSERT_EQ(cont.size(), 1u) << "no completion overlay";
        std::ostringstream cmd;
        cmd << "tap " << cont[0].x << " " << cont[0].y;
        p.command(cmd.str());
        p.command("advance 1");  // the coins land
        coins += 3;
        EXPECT_EQ(storeInt(p, "coins"), coins);
    }
    EXPECT_EQ(storeInt(p, "pos"), 50);
    p.command("quit");
    EXPECT_EQ(p.wait(), 0);
    std::error_code ec;
    fs::remove_all(data, ec);
}
