// Fifty puzzles in a row through the automation protocol, driving the real `picturo` binary headless.
// Keys are found by their letters in the `find` answers, as a player would find them on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/play/automation/AutomationPlay.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using namespace play_automation;

// Plays the real binary as a child process, sending text commands and judging the result by the
// nodes on screen, the stored values and the calls made to the host. The three tests share one
// course: a fresh data directory, `playFromLaunch` to the puzzle screen, input, an `advance` for
// what the input set going, then the checks, and at the end `quit` with exit code 0. An `advance`
// stands between an input and the checks on its effect, so moving a check ahead of it would read
// an unfinished state.
TEST(PlayAutomation, FiftyPuzzlesInARow) {
    const std::vector<std::string> answers = catalogueAnswers();
    if (answers.size() < 50) GTEST_SKIP() << "the built catalogue is missing";
    const TempDir dir("picturo-play-e2e");
    ASSERT_FALSE(dir.path().empty());
    const fs::path data = dir.path();
    PicturoProcess p({"--headless", "--automation", "--frame", "1080x1920", "--seed", "7", "--assets",
                      PICTURO_ASSETS_DIR, "--data", data.string()});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.playFromLaunch()) << "the game does not reach the puzzle screen\n" << p.log();
    p.command("advance 0.5");

    // Holds the expected balance for the whole loop: 3 more after an ordinary puzzle, read again
    // from the store after a level-up, where the prize depends on the roll.
    int coins = storeInt(p, "coins");
    if (coins < 0) coins = 50;  // nothing written yet: the first-launch balance
    for (int k = 0; k < 50; ++k) {
        SCOPED_TRACE("puzzle " + std::to_string(k));
        // Twenty visible keys show that the previous round's overlay or level-up screen has given
        // way to a new puzzle.
        ASSERT_EQ(find(p, "type=Key,visible=true").size(), 20u) << p.log();
        ASSERT_TRUE(typeAnswer(p, answers[static_cast<std::size_t>(k)])) << "a letter has no key at home";
        // `k` counts from 0, so this is true for 10, 20, 30 and 40; `k >= 3` serves to keep out 0,
        // which is also a multiple of 10. The other 46 puzzles take the overlay path below.
        if (k >= 3 && k % 10 == 0) {
            // The level-up screen: one roll, its prize flies in, continue.
            p.command("advance 1.5");
            const std::vector<Box> get = find(p, "name=get_rewards,visible=true");
            ASSERT_EQ(get.size(), 1u) << "no level-up screen";
            ASSERT_TRUE(tap(p, get[0]));
            p.command("advance 6.5");
            const int after = storeInt(p, "coins");
            // Only the roll may have been paid by now. A prize of 20 plus an ordinary puzzle's 3
            // coins would make 23 and break the upper bound.
            EXPECT_GE(after - coins, 5);
            EXPECT_LE(after - coins, 20);
            coins = after;
            const std::vector<Box> cont = find(p, "name=continue,visible=true");
            ASSERT_EQ(cont.size(), 1u);
            ASSERT_TRUE(tap(p, cont[0]));
            p.command("advance 0.5");
            EXPECT_EQ(storeInt(p, "coins"), coins) << "the level-up road pays only the roll";
            // Skips the overlay steps and their 3 coins, which this kind of round does not have.
            continue;
        }
        p.command("advance 0.35");  // the last flight lands, the overlay opens, the index advances
        // The rate prompt opens once, over the 16th puzzle's overlay; the back key closes it.
        const std::size_t prompts = find(p, "type=RateAppDialog").size();
        // The 16th puzzle has `k == 15`, which is no multiple of 10, so the round does come
        // through here. In the other rounds on this path the count must be 0, which also catches a
        // prompt that opens twice.
        ASSERT_EQ(prompts, k == 15 ? 1u : 0u);
        if (prompts) {
            p.command("key back");
            p.command("advance 0.3");
        }
        const std::vector<Box> cont = find(p, "image=yac_continue.png,visible=true");
        ASSERT_EQ(cont.size(), 1u) << "no completion overlay";
        tap(p, cont[0]);
        p.command("advance 1");  // the coins land
        coins += 3;
        EXPECT_EQ(storeInt(p, "coins"), coins);
    }
    // The level-up rounds count too: 46 ordinary puzzles and 4 level-ups make 50.
    EXPECT_EQ(storeInt(p, "pos"), 50);
    p.command("quit");
    EXPECT_EQ(p.wait(), 0);
}

TEST(PlayAutomation, APuzzleTypedOnTheKeyboardOnly) {
    const std::vector<std::string> answers = catalogueAnswers();
    if (answers.empty()) GTEST_SKIP() << "the built catalogue is missing";
    const TempDir dir("picturo-type-e2e");
    ASSERT_FALSE(dir.path().empty());
    const fs::path data = dir.path();
    {
        PicturoProcess p(
            {"--headless", "--seed", "7", "--assets", PICTURO_ASSETS_DIR, "--data", data.string()});
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.playFromLaunch()) << p.log();
        p.command("advance 0.5");
        // Lower case, as a player types; no tap on the puzzle screen.
        std::string lower;
        // `std::tolower` is undefined for negative values other than EOF, so the char goes through
        // `unsigned char` first.
        for (char c : answers[0]) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_TRUE(p.command("type " + lower)["ok"].GetBool());
        p.command("advance 0.5");
        ASSERT_EQ(find(p, "image=yac_continue.png,visible=true").size(), 1u) << "no completion overlay";
        // Enter stands in for a tap on the overlay's continue button, so the overlay has to be
        // open before this.
        ASSERT_TRUE(p.command("key enter")["ok"].GetBool());
        p.command("advance 1");
        EXPECT_EQ(storeInt(p, "pos"), 1);
        // The first-launch 50 plus 3 for the solved puzzle.
        EXPECT_EQ(storeInt(p, "coins"), 53);
        p.command("quit");
        EXPECT_EQ(p.wait(), 0);
    }
}

// The buttons a test or tool needs are found by their names (docs/automation.md), and do their work.
TEST(PlayAutomation, ButtonsAreFoundByTheirNames) {
    const TempDir dir("picturo-names-e2e");
    ASSERT_FALSE(dir.path().empty());
    const fs::path data = dir.path();
    PicturoProcess p(
        {"--headless", "--frame", "1080x1920", "--assets", PICTURO_ASSETS_DIR, "--data", data.string()});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.playFromLaunch()) << p.log();
    p.command("advance 0.5");
    // Counts visible nodes only, so a hidden button with the same name does not matter. `&&` binds
    // tighter than `?:`, so an answer that is no object or has no `nodes` gives 0.
    const auto count = [&p](const std::string& filter) {
        rapidjson::Document d = p.command("find " + filter + ",visible=true");
        return d.IsObject() && d.HasMember("nodes") ? d["nodes"].Size() : 0u;
    };
    const auto tapName = [&p](const std::string& name) {
        rapidjson::Document d = p.command("tapnode name=" + name + ",visible=true");
        return d.IsObject() && d["ok"].GetBool();
    };
    for (const char* name : {"back", "coins", "menu", "hint_expose", "hint_remove", "hint_solve"}) {
        EXPECT_EQ(count(std::string("name=") + name), 1u) << name;
    }
    // Both dialogs use the same three button names, so the first must be closed before the second
    // opens, or the counts of 1 would not hold.
    for (const char* hint : {"hint_expose", "hint_remove"}) {
        SCOPED_TRACE(hint);
        ASSERT_TRUE(tapName(hint));
        p.command("advance 0.5");
        for (const char* name : {"close", "use_coins", "watch_video"})
            EXPECT_EQ(count(std::string("name=") + name), 1u) << name;
        ASSERT_TRUE(tapName("close"));
        p.command("advance 0.5");
        EXPECT_EQ(count("name=close"), 0u);
    }
    ASSERT_TRUE(tapName("hint_solve"));
    p.command("advance 0.5");
    EXPECT_EQ(count("name=watch_video"), 0u) << "quick solve offers no video";
    ASSERT_TRUE(tapName("use_coins"));
    p.command("advance 1");  // the hint's 0.5 s, the flights, the overlay
    EXPECT_EQ(count("name=continue"), 1u);
    p.command("calls");
    // This is the completion overlay's button: the quick solve dialog had none of that name, as
    // checked above.
    ASSERT_TRUE(tapName("watch_video"));
    const rapidjson::Document calls = p.command("calls");
    ASSERT_TRUE(calls.IsObject() && calls.HasMember("calls"));
    bool asked = false;
    for (const auto& c : calls["calls"].GetArray()) {
        // The method is compared first, so `args[0]` is read only for a `showRewardVideo` call;
        // other calls may have no arguments.
        asked = asked || (std::string(c["method"].GetString()) == "showRewardVideo" &&
                          std::string(c["args"][0].GetString()) == "10_MORE_COINS");
    }
    EXPECT_TRUE(asked) << "watch_video asked for no video";
    ASSERT_TRUE(tapName("continue"));
    p.command("advance 1");
    // Quick solve costs 30 and the finished puzzle pays 3, which leaves 23. The video was asked
    // for but no `host video` followed, so it adds nothing.
    EXPECT_EQ(storeInt(p, "coins"), 50 - 30 + 3);
    p.command("quit");
    EXPECT_EQ(p.wait(), 0);
}
