// The level-up screen played through the automation protocol on the real `picturo` binary: from puzzle 0
// to the eleventh, its bonus roll, a roll again after a watched video, and continue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "tests/play/automation/AutomationPlay.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using namespace play_automation;

namespace {

// The value of the cell the selector stands on, read from the screen: the cell label under its centre.
int prizeUnderSelector(PicturoProcess& p) {
    const std::vector<Box> selector = find(p, "image=roll_selected1.png,visible=true");
    if (selector.size() != 1) return -1;
    for (const Box& label : find(p, "type=ZLabel,visible=true")) {
        if (label.text != "5" && label.text != "10" && label.text != "15" && label.text != "20") continue;
        if (std::fabs(label.x - selector[0].x) < 1) return std::stoi(label.text);
    }
    return -1;
}

bool hasText(PicturoProcess& p, const std::string& text) {
    for (const Box& label : find(p, "type=ZLabel,visible=true"))
        if (label.text == text) return true;
    return false;
}

}  // namespace

TEST(LevelUpAutomation, RollRollAgainAndContinueAfterTheEleventhPuzzle) {
    const std::vector<std::string> answers = catalogueAnswers();
    if (answers.size() < 12) GTEST_SKIP() << "the built catalogue is missing";
    const TempDir dir("picturo-levelup-e2e");
    ASSERT_FALSE(dir.path().empty());
    const fs::path data = dir.path();
    PicturoProcess p({"--headless", "--automation", "--frame", "1080x1920", "--seed", "3", "--assets",
                      PICTURO_ASSETS_DIR, "--data", data.string()});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.playFromLaunch()) << "the game does not reach the puzzle screen\n" << p.log();
    p.command("advance 0.5");
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("puzzle " + std::to_string(k));
        ASSERT_TRUE(typeAnswer(p, answers[static_cast<std::size_t>(k)]));
        const std::vector<Box> cont = find(p, "image=yac_continue.png,visible=true");
        ASSERT_EQ(cont.size(), 1u) << "no completion overlay";
        ASSERT_TRUE(tap(p, cont[0]));
        p.command("advance 1");
    }
    const int start = storeInt(p, "coins");
    ASSERT_EQ(start, 50 + 30);

    // The puzzle with index 10 brings the level-up screen with level 1 on its bar.
    ASSERT_TRUE(typeAnswer(p, answers[10]));
    EXPECT_TRUE(find(p, "image=yac_continue.png,visible=true").empty())
        << "no completion overlay on this road";
    p.command("advance 1.5");
    EXPECT_TRUE(hasText(p, "Level Up!"));
    EXPECT_TRUE(hasText(p, "1"));
    EXPECT_EQ(storeInt(p, "pos"), 11);
    const std::vector<Box> get = find(p, "name=get_rewards,visible=true");
    ASSERT_EQ(get.size(), 1u) << p.log();
    ASSERT_TRUE(tap(p, get[0]));
    p.command("advance 6.5");  // the roll (at most 4.54 s) and its coins
    const int first = prizeUnderSelector(p);
    ASSERT_GT(first, 0);
    EXPECT_EQ(storeInt(p, "coins"), start + first);

    // Roll again by a watched video.
    EXPECT_TRUE(hasText(p, "Roll Again?"));
    const std::vector<Box> watch = find(p, "name=roll_again,visible=true");
    ASSERT_EQ(watch.size(), 1u);
    const std::vector<Box> cont = find(p, "name=continue,visible=true");
    ASSERT_EQ(cont.size(), 1u);
    p.command("calls");
    ASSERT_TRUE(tap(p, watch[0]));
    rapidjson::Document calls = p.command("calls");
    bool asked = false;
    for (const auto& c : calls["calls"].GetArray()) {
        if (std::string(c["method"].GetString()) == "showRewardVideo") asked = true;
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(storeInt(p, "reward-video-tag"), 5);
    p.command("host video");
    p.command("advance 6.5");
    const int second = prizeUnderSelector(p);
    ASSERT_GT(second, 0);
    EXPECT_EQ(storeInt(p, "coins"), start + first + second);
    EXPECT_FALSE(hasText(p, "Roll Again?"));
    EXPECT_TRUE(find(p, "name=roll_again,visible=true").empty());
    const std::vector<Box> cont2 = find(p, "name=continue,visible=true");
    ASSERT_EQ(cont2.size(), 1u);
    EXPECT_NEAR(cont2[0].x, cont[0].x, 0.5);
    EXPECT_NEAR(cont2[0].y, cont[0].y, 0.5);

    // Continue: the next puzzle's keys, no more coins.
    ASSERT_TRUE(tap(p, cont2[0]));
    p.command("advance 1");
    EXPECT_EQ(find(p, "type=Key,visible=true").size(), 20u);
    EXPECT_TRUE(find(p, "name=continue,visible=true").empty());
    EXPECT_EQ(storeInt(p, "pos"), 11);
    EXPECT_EQ(storeInt(p, "coins"), start + first + second);
    p.command("quit");
    EXPECT_EQ(p.wait(), 0);
}
