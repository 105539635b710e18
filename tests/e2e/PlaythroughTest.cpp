// The whole game played through the automation protocol on the real `picturo` binary, from a fresh data
// directory: splash, terms and consent, home, a daily reward on five days, the puzzles by their letters,
// with hints bought with coins and earned by videos, every level-up rolled (some twice), the rate prompt,
// the six purchases, the side menu, more apps, and the game-completed screen at the end. After every
// step the balance must equal the test's own ledger of every coin earned and spent.
//
// A build without some of the screens (the splash and home, the terms screen, the rewards dialogs) plays
// what it has: the missing parts are named at the end, and everything else is checked the same way.
//
// PICTURO_PLAYTHROUGH_PUZZLES sets how many puzzles are played in a row from the first (40 by default,
// the short form run with the suite). A short form then relaunches the game at the last puzzle (written
// into the store between two runs) to reach the game-completed screen; the full form (1600,
// scripts/playthrough) plays every puzzle. PICTURO_PLAYTHROUGH_BINARY runs another build's binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/store/KeyValueStore.h"
#include "game/host/PersistedKeys.h"
#include "tests/play/automation/AutomationPlay.h"

namespace fs = std::filesystem;
using namespace play_automation;

namespace {

constexpr int kPuzzles = 1600;
constexpr int kStartCoins = 50;
constexpr int kDayCoins[5] = {10, 15, 20, 25, 30};
// Coins of the products 1 to 6.
constexpr int kPackCoins[7] = {0, 100, 250, 750, 3000, 15000, 500};
// The rows' centres on the store picture (its own points, origin lower left) and its width.
constexpr float kStoreBuyX = 655, kStoreRowY[6] = {0, 115, 270, 410, 550, 690}, kStorePictureWidth = 740;
constexpr int kExposePrice = 15, kRemovePrice = 15, kSolvePrice = 30;
constexpr const char* kRewards = "the rewards dialogs (daily rewards, coin store, rate prompt)";

int puzzlesToPlay() {
    const char* text = std::getenv("PICTURO_PLAYTHROUGH_PUZZLES");
    const int n = text && *text ? std::atoi(text) : 40;
    return n < 1 ? 1 : n > kPuzzles ? kPuzzles : n;
}

std::string binary() {
    const char* b = std::getenv("PICTURO_PLAYTHROUGH_BINARY");
    return b && *b ? b : "";
}

// What the player does on a puzzle.
enum class Way { Letters, ExposeCoins, RemoveCoins, SolveCoins, ExposeVideo, RemoveVideo, OverlayVideo };

// Plain letters for the first 15, so the runs of unhinted puzzles complete their achievements; then a
// round of every way.
Way wayFor(int k) {
    if (k < 16) return Way::Letters;
    static const Way round[8] = {Way::Letters,     Way::ExposeCoins, Way::RemoveCoins,  Way::SolveCoins,
                                 Way::ExposeVideo, Way::RemoveVideo, Way::OverlayVideo, Way::Letters};
    return round[k % 8];
}

std::string lastLines(const std::string& text, int n) {
    std::size_t at = text.size();
    for (int i = 0; i <= n && at != std::string::npos && at > 0; ++i) at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

bool isLevelUp(int k) {
    return k >= 10 && k % 10 == 0;
}

// The ledger: every coin earned and spent, by what.
struct Ledger {
    int balance = kStartCoins;
    std::map<std::string, long long> earned, spent;
    void earn(const std::string& what, int n) {
        balance += n;
        earned[what] += n;
    }
    void spend(const std::string& what, int n) {
        balance -= n;
        spent[what] += n;
    }
    std::string summary() const {
        std::ostringstream s;
        s << "start " << kStartCoins;
        for (const auto& [what, n] : earned) s << ", +" << n << " " << what;
        for (const auto& [what, n] : spent) s << ", -" << n << " " << what;
        s << " = " << balance;
        return s.str();
    }
};

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        answers = catalogueAnswers();
        if (answers.size() < kPuzzles) GTEST_SKIP() << "the built catalogue is missing";
        data = fs::temp_directory_path() / ("picturo-playthrough-" + std::to_string(getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        wallStart = std::chrono::steady_clock::now();
    }
    void TearDown() override {
        if (p) endRun();
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    // --- the process ---

    void startRun() {
        PicturoProcess::Launch launch;
        launch.binary = binary();
        p = std::make_unique<PicturoProcess>(
            std::vector<std::string>{"--headless", "--automation", "--frame", "1080x1920", "--seed", "11",
                                     "--assets", PICTURO_ASSETS_DIR, "--data", data.string()},
            launch);
        ASSERT_TRUE(p->started());
    }
    // Quits, checks the exit and that nothing was logged at error level, and adds the run's simulated time.
    void endRun() {
        const rapidjson::Document info = p->command("info");
        if (info.IsObject() && info.HasMember("time")) simulated += info["time"].GetDouble();
        drainCalls();
        p->command("quit");
        EXPECT_EQ(p->wait(), 0);
        std::istringstream log(p->log());
        for (std::string line; std::getline(log, line);) {
            EXPECT_NE(line.rfind("E/", 0), 0u) << "logged at error level: " << line;
        }
        p.reset();
    }

    rapidjson::Document run(const std::string& line) {
        rapidjson::Document d = p->command(line);
        EXPECT_TRUE(d.IsObject() && d.HasMember("ok") && d["ok"].GetBool()) << line << "\n" << p->log();
        return d;
    }
    void advance(double s) { run("advance " + std::to_string(s)); }
    std::string scene() {
        const rapidjson::Document d = run("info");
        return d.IsObject() && d.HasMember("scene") ? d["scene"].GetString() : "";
    }
    void expectScene(const std::string& name) { ASSERT_EQ(scene(), name) << lastLines(p->log(), 20); }
    void tapName(const std::string& name) {
        const rapidjson::Document d = p->command("tapnode name=" + name + ",visible=true");
        ASSERT_TRUE(d.IsObject() && d["ok"].GetBool() && d["claimed"].GetBool())
            << "no " << name << " to tap on " << scene() << "\n"
            << lastLines(p->log(), 20);
    }
    std::size_t count(const std::string& filter) { return find(*p, filter).size(); }

    // Every host call since the last drain, kept for the whole game (the record is bounded).
    void drainCalls() {
        const rapidjson::Document d = p->command("calls");
        if (!d.IsObject() || !d.HasMember("calls")) return;
        EXPECT_EQ(d["dropped"].GetUint64(), 0u) << "host calls were dropped between two drains";
        for (const auto& c : d["calls"].GetArray()) {
            std::string args;
            for (const auto& a : c["args"].GetArray()) {
                if (!args.empty()) args += ",";
                args += a.IsString() ? a.GetString() : a.IsInt() ? std::to_string(a.GetInt()) : "?";
            }
            const std::string method = c["method"].GetString();
            if (method == "completeAchievement") achievements.push_back(std::stoi(args));
            calls.push_back(method + "(" + args + ")");
        }
    }
    // Whether `call` ("method(args)") was made since `from` (an index into calls).
    bool calledSince(std::size_t from, const std::string& call) {
        drainCalls();
        for (std::size_t i = from; i < calls.size(); ++i)
            if (calls[i] == call) return true;
        return false;
    }

    // The balance against the ledger, and the puzzle index.
    void checkBalance(const std::string& after) {
        int coins = storeInt(*p, "coins");
        if (coins < 0) coins = kStartCoins;  // never written: the first-launch balance
        ASSERT_EQ(coins, ledger.balance) << "after " << after << "; ledger: " << ledger.summary();
    }
    void checkPos(int pos) { ASSERT_EQ(storeInt(*p, "pos") < 0 ? 0 : storeInt(*p, "pos"), pos); }

    // --- the screens ---

    // From the launch to the home screen; the first run answers the terms and the consent.
    void launchToHome(bool firstRun) {
        ASSERT_NO_FATAL_FAILURE(startRun());
        if (firstRun) hasFrontEnd = scene() == "SplashScene";
        if (!hasFrontEnd) {
            // The puzzle screen is the first screen of this build.
            missing.insert("the splash, home, side menu and more-apps screens");
            advance(0.5);
            expectScene("GameScene");
            checkBalance("the launch");
            return;
        }
        expectScene("SplashScene");
        advance(0.5);
        if (firstRun) run("host consent");
        advance(3);
        if (firstRun && scene() != "PrivacyScene") missing.insert("the terms and consent screen");
        if (firstRun && !missing.count("the terms and consent screen")) {
            expectScene("PrivacyScene");
            ASSERT_NO_FATAL_FAILURE(tapName("terms_accept"));
            advance(0.5);
            ASSERT_NO_FATAL_FAILURE(tapName("accept"));
            advance(0.5);
            drainCalls();
            EXPECT_TRUE(calledSince(0, "notifyConsent(1)"));
        }
        expectScene("HomeScene");
        checkBalance("the launch");
    }

    // On the home screen: opens the daily rewards, claims the day's coins, closes.
    void claimDailyReward() {
        ASSERT_NO_FATAL_FAILURE(tapName("daily_rewards"));
        advance(0.5);
        if (count("type=DailyRewardsDialog") == 0) {
            missing.insert(kRewards);
            return;
        }
        const rapidjson::Document claim = p->command("tapnode text=Claim");
        ASSERT_TRUE(claim.IsObject() && claim["ok"].GetBool()) << "no reward to claim on day " << day + 1;
        advance(1);
        ledger.earn("daily rewards", kDayCoins[day]);
        ++day;
        ASSERT_NO_FATAL_FAILURE(checkBalance("the daily reward of day " + std::to_string(day)));
        run("key back");
        advance(0.5);
        ASSERT_EQ(count("type=DailyRewardsDialog"), 0u);
    }

    // On the home screen: buys the packs 1 to 5 in the store, then the host reports its own offer (6).
    void buyEveryPack() {
        for (int product = 1; product <= 5; ++product) {
            SCOPED_TRACE("pack " + std::to_string(product));
            if (hasFrontEnd) {
                ASSERT_NO_FATAL_FAILURE(tapName("store"));
                advance(0.5);
            } else {
                ASSERT_NO_FATAL_FAILURE(tapName("coins"));
                advance(0.5);
            }
            if (count("type=StoreDialog") == 0) {
                // Without the store the host's completions still credit.
                missing.insert(kRewards);
                run("host iap " + std::to_string(product));
                advance(0.5);
                ledger.earn("purchases", kPackCoins[product]);
                ASSERT_NO_FATAL_FAILURE(checkBalance("purchase " + std::to_string(product)));
                continue;
            }
            const rapidjson::Document pic = run("find image=iap-screen.png,visible=true");
            ASSERT_EQ(pic["nodes"].Size(), 1u);
            const auto& n = pic["nodes"][0];
            const float scale = n["w"].GetFloat() / kStorePictureWidth;
            std::ostringstream tap;
            tap << "tap " << n["x"].GetFloat() + kStoreBuyX * scale << " "
                << n["y"].GetFloat() + kStoreRowY[product] * scale;
            drainCalls();
            const std::size_t from = calls.size();
            run(tap.str());
            ASSERT_TRUE(calledSince(from, "startPurchase(" + std::to_string(product) + ")"));
            run("host iap " + std::to_string(product));
            advance(0.5);
            ledger.earn("purchases", kPackCoins[product]);
            ASSERT_NO_FATAL_FAILURE(checkBalance("purchase " + std::to_string(product)));
            ASSERT_EQ(count("type=StoreDialog"), 0u) << "the store stays open after the purchase";
        }
        run("host iap 6");
        advance(0.5);
        ledger.earn("purchases", kPackCoins[6]);
        ASSERT_NO_FATAL_FAILURE(checkBalance("purchase 6"));
    }

    // Pushes the more-apps screen from the row or button `name` and comes back with the back key.
    void visitMoreApps(const std::string& name, const std::string& backTo) {
        ASSERT_NO_FATAL_FAILURE(tapName(name));
        advance(0.5);
        expectScene("MoreAppsScene");
        run("key back");
        advance(0.5);
        expectScene(backTo);
    }

    // On the puzzle screen: the side menu opened and closed, more apps visited from it.
    void visitSideMenu() {
        ASSERT_NO_FATAL_FAILURE(tapName("menu"));
        advance(0.5);
        ASSERT_EQ(count("name=data_settings,visible=true"), 1u) << "no side menu";
        ASSERT_NO_FATAL_FAILURE(visitMoreApps("more_apps", "GameScene"));
        if (count("name=close,visible=true") == 1) {
            ASSERT_NO_FATAL_FAILURE(tapName("close"));
        }
        advance(0.5);
        ASSERT_EQ(count("name=data_settings,visible=true"), 0u) << "the side menu stays open";
    }

    // From the puzzle screen home and back, on the next day of the reward ladder.
    void nextDayAtHome(bool shop) {
        ASSERT_NO_FATAL_FAILURE(tapName("back"));
        advance(0.5);
        expectScene("HomeScene");
        run("clock +72001");  // the next reward opens 20 hours after a claim
        ASSERT_NO_FATAL_FAILURE(claimDailyReward());
        if (shop) {
            ASSERT_NO_FATAL_FAILURE(buyEveryPack());
            ASSERT_NO_FATAL_FAILURE(visitMoreApps("more_apps", "HomeScene"));
        }
        ASSERT_NO_FATAL_FAILURE(tapName("play"));
        advance(0.5);
        expectScene("GameScene");
    }

    // The answer slots' letters in order ("" for a free slot).
    std::vector<std::string> slots() {
        std::vector<std::string> out;
        const rapidjson::Document d = run("find type=Sprite,image=key-grayed.png,visible=true");
        for (const auto& n : d["nodes"].GetArray()) out.push_back(n["name"].GetString());
        return out;
    }

    // Taps a key at home for each letter; `homes` are the keys' places at the set-up.
    void typeLetters(const std::vector<Box>& homes, std::vector<bool>& used, const std::string& letters) {
        for (char c : letters) {
            bool tapped = false;
            for (const Box& l : find(*p, std::string("text=") + c + ",visible=true")) {
                for (std::size_t h = 0; h < homes.size() && !tapped; ++h) {
                    if (used[h] || std::fabs(l.x - homes[h].x) > 1 || std::fabs(l.y - homes[h].y) > 1)
                        continue;
                    used[h] = true;
                    std::ostringstream t;
                    t << "tap " << l.x << " " << l.y;
                    const rapidjson::Document d = run(t.str());
                    ASSERT_TRUE(d["claimed"].GetBool()) << "the key " << c << " took no tap";
                    // A player's next tap comes after the key has flown: one sooner could land on the
                    // key still leaving a place next to it, drawn above the one meant.
                    advance(0.2);
                    tapped = true;
                }
                if (tapped) break;
            }
            ASSERT_TRUE(tapped) << "no key at home for " << c;
        }
    }

    // Opens a hint's dialog and pays for it with coins or a watched video.
    void useHint(const std::string& hint, bool video, int price) {
        ASSERT_NO_FATAL_FAILURE(tapName(hint));
        advance(0.5);
        if (video) {
            ASSERT_NO_FATAL_FAILURE(tapName("watch_video"));
            run("host video");
        } else {
            ASSERT_NO_FATAL_FAILURE(tapName("use_coins"));
            ledger.spend(hint.substr(5) + " hints", price);
        }
        // The solve's letters land within the second, the puzzle completes, and its award is saved
        // with the advance while the overlay still shows it.
        if (hint == "hint_solve") ledger.earn("puzzles", 3);
        advance(1);  // the hint comes 0.5 s after its event, its keys fly
        ASSERT_EQ(count("name=use_coins,visible=true"), 0u) << "the hint dialog stays open";
        ASSERT_NO_FATAL_FAILURE(checkBalance(hint));
    }

    // The level-up screen: one roll, a second by video on every third level, continue.
    void levelUp(int level) {
        advance(1.5);
        ASSERT_NO_FATAL_FAILURE(tapName("get_rewards"));
        advance(6.5);  // the roll (at most 4.54 s) and its coins
        ledger.earn("bonus rolls", prizeUnderSelector());
        ASSERT_NO_FATAL_FAILURE(checkBalance("the roll of level " + std::to_string(level)));
        if (level % 3 == 0) {
            ASSERT_NO_FATAL_FAILURE(tapName("roll_again"));
            run("host video");
            advance(6.5);
            ledger.earn("bonus rolls", prizeUnderSelector());
            ASSERT_NO_FATAL_FAILURE(checkBalance("the roll again of level " + std::to_string(level)));
            ++rolledAgain;
        }
        ASSERT_NO_FATAL_FAILURE(tapName("continue"));
        advance(0.5);
        ++levelUps;
    }

    // The prize of the cell under the selector, read from the screen.
    int prizeUnderSelector() {
        const std::vector<Box> selector = find(*p, "image=roll_selected1.png,visible=true");
        EXPECT_EQ(selector.size(), 1u);
        if (selector.size() != 1) return 0;
        for (const Box& label : find(*p, "type=ZLabel,visible=true")) {
            if (label.text != "5" && label.text != "10" && label.text != "15" && label.text != "20") continue;
            if (std::fabs(label.x - selector[0].x) < 1) return std::stoi(label.text);
        }
        ADD_FAILURE() << "no prize under the selector";
        return 0;
    }

    // One puzzle on the puzzle screen, from its set-up to the next set-up (or the closing screen).
    void playPuzzle(int k) {
        const std::string answer = answers[static_cast<std::size_t>(k)];
        const std::vector<Box> homes = find(*p, "type=Key,visible=true");
        ASSERT_EQ(homes.size(), 20u) << p->log();
        std::vector<bool> used(homes.size(), false);
        const Way way = isLevelUp(k) ? Way::Letters : wayFor(k);
        switch (way) {
            case Way::ExposeCoins:
            case Way::ExposeVideo: {
                ASSERT_NO_FATAL_FAILURE(useHint("hint_expose", way == Way::ExposeVideo, kExposePrice));
                const std::vector<std::string> letters = slots();
                ASSERT_EQ(letters.size(), answer.size());
                std::string rest;
                for (std::size_t i = 0; i < letters.size(); ++i)
                    if (letters[i].empty()) rest += answer[i];
                ASSERT_EQ(rest.size() + 1, answer.size()) << "one letter exposed";
                ASSERT_NO_FATAL_FAILURE(typeLetters(homes, used, rest));
                break;
            }
            case Way::RemoveCoins:
            case Way::RemoveVideo:
                ASSERT_NO_FATAL_FAILURE(useHint("hint_remove", way == Way::RemoveVideo, kRemovePrice));
                // Fillers of letters the answer has stay.
                ASSERT_LT(count("type=Key,visible=true"), 20u) << "no filler removed";
                ASSERT_GE(count("type=Key,visible=true"), answer.size());
                ASSERT_NO_FATAL_FAILURE(typeLetters(homes, used, answer));
                break;
            case Way::SolveCoins:
                ASSERT_NO_FATAL_FAILURE(useHint("hint_solve", false, kSolvePrice));
                break;
            default:
                ASSERT_NO_FATAL_FAILURE(typeLetters(homes, used, answer));
        }
        advance(0.35);  // the last flight lands, the answer is checked
        if (isLevelUp(k)) {
            ASSERT_NO_FATAL_FAILURE(levelUp(k / 10));
        } else {
            if (k == 15) {
                ASSERT_NO_FATAL_FAILURE(answerRatePrompt());
            }
            ASSERT_EQ(count("type=RateAppDialog"), 0u);
            if (way == Way::OverlayVideo) {
                ASSERT_NO_FATAL_FAILURE(tapName("watch_video"));
                run("host video");  // the ten coins come, and the screen continues by itself
                ledger.earn("overlay videos", 10);
            } else {
                ASSERT_NO_FATAL_FAILURE(tapName("continue"));
            }
            if (way != Way::SolveCoins) ledger.earn("puzzles", 3);
            advance(1);  // the coins land
        }
        ASSERT_NO_FATAL_FAILURE(checkBalance("puzzle " + std::to_string(k)));
        ASSERT_NO_FATAL_FAILURE(checkPos(k + 1));
        drainCalls();
    }

    // Over the 16th puzzle's overlay: five stars, the rating page 0.3 s later.
    void answerRatePrompt() {
        if (missing.count(kRewards)) {
            ASSERT_EQ(count("type=RateAppDialog"), 0u);
            return;
        }
        ASSERT_EQ(count("type=RateAppDialog"), 1u) << "no rate prompt at 16";
        advance(0.5);  // it pops in
        drainCalls();
        const std::size_t from = calls.size();
        ASSERT_NO_FATAL_FAILURE(tapName("5"));
        advance(0.5);
        EXPECT_TRUE(calledSince(from, "rateApp()"));
        ratePrompts++;
    }

    // The game-completed screen: its buttons, the side menu and the back key, then home.
    void visitCompletedScreen() {
        expectScene("GameCompletedScene");
        ASSERT_NO_FATAL_FAILURE(checkBalance("the completed screen"));
        drainCalls();
        std::size_t from = calls.size();
        ASSERT_NO_FATAL_FAILURE(tapName("rate"));
        EXPECT_TRUE(calledSince(from, "rateApp()"));
        ASSERT_EQ(count("type=Key"), 0u) << "a puzzle screen is left behind";
        ASSERT_EQ(count("name=hint_expose"), 0u);
        if (hasFrontEnd) {
            ASSERT_NO_FATAL_FAILURE(visitMoreApps("more_apps", "GameCompletedScene"));
        }
        ASSERT_NO_FATAL_FAILURE(tapName("share_facebook"));
        ASSERT_NO_FATAL_FAILURE(tapName("share_twitter"));
        const rapidjson::Document store = run("store");
        EXPECT_TRUE(store["store"].HasMember("fb_shared") && store["store"]["fb_shared"].GetBool());
        EXPECT_TRUE(store["store"].HasMember("tweeted") && store["store"]["tweeted"].GetBool());
        if (!hasFrontEnd) {
            achievementsExpected = true;
            return;
        }
        ASSERT_NO_FATAL_FAILURE(tapName("menu"));
        advance(0.5);
        ASSERT_EQ(count("name=data_settings,visible=true"), 1u) << "no side menu";
        run("key back");  // closes the menu, stays
        advance(0.5);
        ASSERT_EQ(count("name=data_settings,visible=true"), 0u);
        expectScene("GameCompletedScene");
        run("key back");
        advance(0.5);
        expectScene("HomeScene");
        ASSERT_NO_FATAL_FAILURE(checkBalance("leaving the completed screen"));
        achievementsExpected = true;
    }

    // A relaunch at the end of the game: splash, home, play, the closing screen again.
    void relaunchAtTheEnd() {
        ASSERT_NO_FATAL_FAILURE(startRun());
        advance(0.5);
        if (hasFrontEnd) {
            advance(3);
            expectScene("HomeScene");
            ASSERT_NO_FATAL_FAILURE(tapName("play"));
        }
        advance(0.5);
        expectScene("GameCompletedScene");
        ASSERT_NO_FATAL_FAILURE(checkPos(kPuzzles));
        ASSERT_NO_FATAL_FAILURE(checkBalance("the relaunch"));
        ASSERT_EQ(count("type=Key"), 0u) << "a puzzle screen is left behind";
    }

    std::vector<std::string> answers;
    fs::path data;
    std::unique_ptr<PicturoProcess> p;
    Ledger ledger;
    std::vector<std::string> calls;
    std::vector<int> achievements;
    int day = 0, levelUps = 0, rolledAgain = 0, ratePrompts = 0;
    bool hasFrontEnd = true, achievementsExpected = false;
    std::set<std::string> missing;  // the parts this build does not have
    double simulated = 0;
    std::chrono::steady_clock::time_point wallStart;
};

}  // namespace

TEST_F(Playthrough, TheWholeGameFromFirstLaunchToTheLastPuzzle) {
    const int n = puzzlesToPlay();
    ASSERT_NO_FATAL_FAILURE(launchToHome(true));
    if (hasFrontEnd) {
        run("clock +130");  // the first reward opens two minutes after the first launch
        ASSERT_NO_FATAL_FAILURE(claimDailyReward());
        ASSERT_NO_FATAL_FAILURE(tapName("play"));
        advance(0.5);
        expectScene("GameScene");
    }

    // The days of the reward ladder, and where the shopping is done.
    const std::map<int, bool> homeVisits = {{5, true}, {12, false}, {22, false}, {33, false}};
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("puzzle " + std::to_string(k));
        if (auto visit = homeVisits.find(k); visit != homeVisits.end()) {
            if (hasFrontEnd) {
                ASSERT_NO_FATAL_FAILURE(nextDayAtHome(visit->second));
            } else if (visit->second) {
                ASSERT_NO_FATAL_FAILURE(buyEveryPack());
            }
        }
        if (k == 3 && hasFrontEnd) {
            ASSERT_NO_FATAL_FAILURE(visitSideMenu());
        }
        ASSERT_NO_FATAL_FAILURE(playPuzzle(k));
    }
    if (n < kPuzzles) {
        // The short form: the game is closed and reopened at the last puzzle.
        endRun();
        eng::KeyValueStore* store = eng::KeyValueStore::getInstance();
        ASSERT_TRUE(store->open((data / "store.sqlite").string()));
        store->setIntegerForKey("pos", kPuzzles - 1);
        store->flush();
        eng::KeyValueStore::destroyInstance();
        ASSERT_NO_FATAL_FAILURE(launchToHome(false));
        if (hasFrontEnd) {
            ASSERT_NO_FATAL_FAILURE(tapName("play"));
            advance(0.5);
        }
        expectScene("GameScene");
        SCOPED_TRACE("the last puzzle");
        ASSERT_NO_FATAL_FAILURE(playPuzzle(kPuzzles - 1));
    }
    ASSERT_NO_FATAL_FAILURE(visitCompletedScreen());
    endRun();
    ASSERT_NO_FATAL_FAILURE(relaunchAtTheEnd());
    endRun();

    // Every key the whole game wrote is in the list of persisted keys, with its type there: the list is
    // the interface the host's side of the app reads.
    {
        eng::KeyValueStore* store = eng::KeyValueStore::getInstance();
        ASSERT_TRUE(store->open((data / "store.sqlite").string()));
        std::size_t seen = 0;
        for (const auto& entry : store->allEntries()) {
            const PersistedKey* key = keys::find(entry.key);
            EXPECT_TRUE(key) << "\"" << entry.key << "\" is not in the list of persisted keys";
            if (key) {
                EXPECT_EQ(key->type, entry.type) << entry.key;
            }
            ++seen;
        }
        EXPECT_GE(seen, 20u);
        eng::KeyValueStore::destroyInstance();
    }

    // Every achievement the play earned, each reported once.
    const std::set<int> reported(achievements.begin(), achievements.end());
    EXPECT_EQ(reported.size(), achievements.size()) << "an achievement was reported twice";
    std::set<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 14};
    if (n >= 50) expected.insert(13);
    EXPECT_TRUE(achievementsExpected);
    EXPECT_EQ(reported, expected);
    if (!missing.count(kRewards)) {
        EXPECT_EQ(day, 5);
        EXPECT_EQ(ratePrompts, 1);
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf(
        "playthrough: %d puzzles in a row%s, %d level-ups (%d rolled again), %d daily rewards, 6 purchases\n",
        n, n < kPuzzles ? " and the last one" : "", levelUps, rolledAgain, day);
    std::printf("playthrough: ledger %s\n", ledger.summary().c_str());
    std::printf("playthrough: wall time %.1f s, simulated time %.1f s\n", wall, simulated);
    for (const std::string& part : missing) std::printf("playthrough: not in this build: %s\n", part.c_str());
}
