// What a player earns or pays for survives a kill at any moment after it: the real binary is driven to
// each such moment, the game's own view of its store is taken as the ledger, and the process is killed
// (SIGKILL, as a phone ends a background app) while it plays on for a random stretch well inside the
// deferred flush's 2 s. The next launch must find every entry of the ledger, exactly.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PicturoProcess.h"
#include "tests/play/automation/AutomationPlay.h"
#include "tests/support/TempDir.h"

namespace {

using play_automation::catalogueAnswers;
using rapidjson::Document;

// The keys a loss would show in: the balance, the position, what hints bought, what rewards paid.
const char* const kLedgerKeys[] = {
    "coins",          "pos", "hints_puzzle",      "hints_exposed",          "hints_removed",
    "purchased_user", "ad",  "lastClaimedForDay", "nextRewardScheduledDay", "sound"};

std::map<std::string, std::string> ledgerOf(const Document& store) {
    std::map<std::string, std::string> out;
    if (!store.IsObject() || !store.HasMember("store")) return out;
    const auto& s = store["store"];
    for (const char* key : kLedgerKeys) {
        if (!s.HasMember(key)) continue;
        const auto& v = s[key];
        out[key] = v.IsString() ? v.GetString()
                   : v.IsBool() ? (v.GetBool() ? "true" : "false")
                                : std::to_string(v.GetInt64());
    }
    return out;
}

std::string describe(const std::map<std::string, std::string>& ledger) {
    std::string text;
    for (const auto& [k, v] : ledger) text += k + "=" + v + " ";
    return text;
}

bool ok(const Document& d) {
    return d.IsObject() && d.HasMember("ok") && d["ok"].IsBool() && d["ok"].GetBool();
}

// A store as a player who has reached `pos` would have it (for the level-up's roll at puzzle 11).
void seedStore(const std::string& dir, int pos) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/store.sqlite").c_str(), &db), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
        "INSERT INTO kv VALUES ('pos', 'int', " +
        std::to_string(pos) + "), ('show_terms', 'bool', 0), ('consent_dialog_shown', 'bool', 1);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

struct Moment {
    const char* name;
    int startPos;  // where the saved game starts
    // Drives the game from the puzzle screen (or home) to just after the event.
    std::function<void(PicturoProcess&, const std::string& answer)> reach;
    // The store changes again by itself soon after (a quick solve's letters land and complete the
    // puzzle): this moment is only killed at once, the next one covers the rest.
    bool killAtOnceOnly = false;
};

void run(PicturoProcess& p, const std::string& line) {
    const Document d = p.command(line);
    ASSERT_TRUE(ok(d)) << line << ": " << p.log();
}

void useHint(PicturoProcess& p, const char* hint) {
    run(p, std::string("tapnode name=") + hint + ",visible=true");
    run(p, "advance 0.5");
    run(p, "tapnode name=use_coins,visible=true");
    run(p, "advance 0.6");  // the hint comes 0.5 s after its event, its key flies
}

const Moment kMoments[] = {
    {"a purchase", 0, [](PicturoProcess& p, const std::string&) { run(p, "host iap 5"); }},
    {"a solved puzzle's advance and award", 0,
     [](PicturoProcess& p, const std::string& answer) {
         run(p, "type " + answer);
         run(p, "advance 0.35");  // the last key lands, the overlay opens, the advance 0.1 s later
     }},
    {"the overlay's video coins", 0,
     [](PicturoProcess& p, const std::string& answer) {
         run(p, "type " + answer);
         run(p, "advance 0.35");
         run(p, "tapnode name=watch_video,visible=true");
         run(p, "host video");
     }},
    {"an exposed letter", 0, [](PicturoProcess& p, const std::string&) { useHint(p, "hint_expose"); }},
    {"removed letters", 0, [](PicturoProcess& p, const std::string&) { useHint(p, "hint_remove"); }},
    {"a quick solve, charged", 0, [](PicturoProcess& p, const std::string&) { useHint(p, "hint_solve"); },
     true},
    {"a quick solve, completed", 0,
     [](PicturoProcess& p, const std::string&) {
         useHint(p, "hint_solve");
         run(p, "advance 0.35");  // the letters land, the puzzle completes and advances
     }},
    {"a roll's prize", 10,
     [](PicturoProcess& p, const std::string& answer) {
         run(p, "type " + answer);
         run(p, "advance 1.9");  // the level-up screen's buttons grow in
         run(p, "tapnode name=get_rewards,visible=true");
     }},
    {"a setting, then the background", 0,
     [](PicturoProcess& p, const std::string&) {
         run(p, "tapnode name=menu,visible=true");
         run(p, "advance 0.5");
         run(p, "tapnode name=sound,visible=true");
         run(p, "background");
     }},
};

TEST(KillLedger, NothingEarnedOrPaidForIsLostToAKillAtAnyMoment) {
    const std::vector<std::string> answers = catalogueAnswers();
    if (answers.size() < 12) GTEST_SKIP() << "the built catalogue is missing";
    std::mt19937 random(20270104);
    constexpr int kKillsPerMoment = 4;
    for (const Moment& m : kMoments) {
        for (int k = 0; k < (m.killAtOnceOnly ? 1 : kKillsPerMoment); ++k) {
            SCOPED_TRACE(std::string(m.name) + ", kill " + std::to_string(k));
            TempDir data;
            ASSERT_FALSE(data.path().empty());
            if (m.startPos > 0) {
                ASSERT_NO_FATAL_FAILURE(seedStore(data.path(), m.startPos));
            }
            const std::vector<std::string> args = {"--headless", "--automation",       "--frame", "1080x1920",
                                                   "--assets",   PICTURO_ASSETS_DIR,   "--data",  data.path(),
                                                   "--seed",     std::to_string(k + 1)};
            std::map<std::string, std::string> ledger;
            {
                PicturoProcess p(args);
                ASSERT_TRUE(p.started());
                ASSERT_TRUE(p.playFromLaunch()) << p.log();
                ASSERT_NO_FATAL_FAILURE(m.reach(p, answers[static_cast<std::size_t>(m.startPos)]));
                ledger = ledgerOf(p.command("store"));
                ASSERT_FALSE(ledger.empty());
                // Play goes on (coins fly, timers run) and the kill comes at a random moment of it.
                const bool atOnce = k == 0;
                if (!atOnce) {
                    std::uniform_real_distribution<double> stretch(0.02, 1.5);
                    p.command("advance " + std::to_string(stretch(random)));
                    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
                }
                ASSERT_EQ(::kill(p.pid(), SIGKILL), 0);
                EXPECT_EQ(p.wait(), -1) << "the process ended by itself";
            }
            PicturoProcess next(args);
            ASSERT_TRUE(next.started());
            const auto found = ledgerOf(next.command("store"));
            for (const auto& [key, value] : ledger) {
                const auto it = found.find(key);
                EXPECT_TRUE(it != found.end() && it->second == value)
                    << key << " was " << value << ", found " << (it == found.end() ? "nothing" : it->second)
                    << "\nledger: " << describe(ledger) << "\nfound:  " << describe(found);
            }
            next.command("quit");
            next.wait();
        }
    }
}

// The hints bought on a puzzle are on its board again after a relaunch: the exposed letter in its slot,
// the removed letters gone, and nothing charged twice.
TEST(KillLedger, PaidHintsAreOnTheBoardAgainAfterAKill) {
    const std::vector<std::string> answers = catalogueAnswers();
    if (answers.empty()) GTEST_SKIP() << "the built catalogue is missing";
    TempDir data;
    const std::vector<std::string> args = {
        "--headless",       "--automation", "--frame",   "1080x1920", "--assets",
        PICTURO_ASSETS_DIR, "--data",       data.path(), "--seed",    "3"};
    std::vector<std::string> slotsBefore;
    std::size_t keysBefore = 0;
    const auto slotLetters = [](PicturoProcess& p) {
        std::vector<std::string> out;
        const Document d = p.command("find image=key-grayed.png");
        if (ok(d))
            for (const auto& n : d["nodes"].GetArray()) out.push_back(n["name"].GetString());
        return out;
    };
    const auto visibleKeys = [](PicturoProcess& p) {
        const Document d = p.command("find type=Key,visible=true");
        return ok(d) ? d["nodes"].GetArray().Size() : 0u;
    };
    {
        PicturoProcess p(args);
        ASSERT_TRUE(p.playFromLaunch()) << p.log();
        ASSERT_NO_FATAL_FAILURE(useHint(p, "hint_expose"));
        ASSERT_NO_FATAL_FAILURE(useHint(p, "hint_remove"));
        slotsBefore = slotLetters(p);
        keysBefore = visibleKeys(p);
        ASSERT_EQ(::kill(p.pid(), SIGKILL), 0);
        p.wait();
    }
    ASSERT_LT(keysBefore, 20u);
    int exposed = 0;
    for (const auto& s : slotsBefore) exposed += !s.empty();
    ASSERT_EQ(exposed, 1);

    PicturoProcess next(args);
    ASSERT_TRUE(next.playFromLaunch()) << next.log();
    run(next, "advance 0.5");  // the exposed key flies to its slot
    EXPECT_EQ(slotLetters(next), slotsBefore);
    EXPECT_EQ(visibleKeys(next), keysBefore);
    const Document store = next.command("store");
    EXPECT_EQ(store["store"]["coins"].GetInt(), 50 - 15 - 15) << "charged again, or refunded";
    next.command("quit");
    next.wait();
}

}  // namespace
