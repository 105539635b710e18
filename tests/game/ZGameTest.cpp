/*
 * Checks the game's central singleton against a real key-value store, a faked host and a stepped
 * clock: launch defaults and clamping, the delayed store flush, coin balances, the puzzle
 * catalogue and a few helpers. A typical test writes a catalogue asset, calls init(), changes
 * state through setters, and then compares three views of it: the getters, the store's current
 * values and what is committed to its file. Setters reach the store at once but the file only
 * after a flush two seconds later, so the order of advance(), flush() and relaunchState() decides
 * what a test sees. Log lines are captured through a replaceable sink.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <string>
#include <vector>

#include "GameTestEnv.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"

namespace {

class ZGameTest : public GameTestEnv {
protected:
    // Looks the singleton up at every call instead of keeping a pointer, so a test can go on using
    // game() after relaunchState() has ended one launch and the next init() begins another.
    ZGame* game() { return ZGame::getInstance(); }
    eng::KeyValueStore& kv() { return *eng::KeyValueStore::getInstance(); }
    // Stands for one launch. The arguments come back through getOS() as 7, getScreenType() as 1
    // and isHD() as true. Every call also counts a session and writes it to the store, so a flush
    // is pending as soon as it returns.
    void init() { game()->init(7, 1, 1.0f, true); }
};

TEST_F(ZGameTest, FirstLaunchDefaults) {
    writeCatalogue(3);
    init();
    EXPECT_EQ(game()->getCoins(), 50);
    EXPECT_EQ(game()->getIndex(), 0);
    EXPECT_TRUE(game()->isAd());
    EXPECT_TRUE(game()->isSoundEnabled());
    EXPECT_FALSE(game()->isPurchasedUser());
    EXPECT_FALSE(game()->getFBShared());
    EXPECT_FALSE(game()->getPuzzleShared());
    EXPECT_FALSE(game()->getTweeted());
    EXPECT_FALSE(game()->isFBConnected());
    EXPECT_FALSE(game()->isFBLoggedOut());
    EXPECT_EQ(game()->getAchivementsViewPending(), 0);
    EXPECT_EQ(game()->getOS(), 7);
    EXPECT_EQ(game()->getScreenType(), 1);
    EXPECT_TRUE(game()->isHD());
    // The fallback of -1 tells a key that was never written from a stored count of 1.
    EXPECT_EQ(kv().getIntegerForKey("session_count", -1), 1);
    EXPECT_EQ(game()->getCurrentSessionCount(), 1);
}

TEST_F(ZGameTest, EveryLaunchCountsOneSessionAndRestoresState) {
    writeCatalogue(3);
    init();
    game()->setCoins(75, false);
    game()->setIndex(2);
    game()->setNoAd();
    game()->setPurchasedUser(true);
    game()->setTweeted(true);
    // Commits the setters' writes here, so the relaunches below do not depend on the two-second
    // deferred flush having run.
    kv().flush();
    // Starts at 2 because the init() above was session 1; the three relaunches then count 2, 3 and
    // 4. The state is checked after the last one, so it has to survive several launches and not
    // just the first.
    for (int launch = 2; launch <= 4; ++launch) {
        relaunchState();
        init();
        EXPECT_EQ(game()->getCurrentSessionCount(), launch);
    }
    EXPECT_EQ(game()->getCoins(), 75);
    EXPECT_EQ(game()->getIndex(), 2);
    EXPECT_FALSE(game()->isAd());
    EXPECT_TRUE(game()->isPurchasedUser());
    EXPECT_TRUE(game()->getTweeted());
    EXPECT_FALSE(game()->getFBShared());
}

TEST_F(ZGameTest, SoundSwitchIsStoredButStartsOnAtEveryLaunch) {
    writeCatalogue(1);
    init();
    game()->setSoundEnabled(false);
    // The fallback is true, so reading false proves that the switch was really stored. The launch
    // below still starts with sound on, which shows that init() does not take this value over.
    EXPECT_FALSE(kv().getBoolForKey("sound", true));
    relaunchState();
    init();
    EXPECT_TRUE(game()->isSoundEnabled());
}

TEST_F(ZGameTest, ThreeWritesWithinASecondMakeOneFlushTwoSecondsAfterTheFirst) {
    writeCatalogue(1);
    init();
    // The launch writes the session count and so starts a flush timer of its own. It has to run
    // out first, or the coin write below would join that flush and the two seconds would be
    // counted from the wrong moment.
    advance(2.0);  // the launch's own flush
    ASSERT_FALSE(game()->isStoreFlushPending());
    ASSERT_EQ(committed("session_count"), "1");

    game()->setCoins(60, false);  // t = 0
    advance(0.5);
    game()->setIndex(3);
    advance(0.4);
    game()->setTweeted(true);
    EXPECT_TRUE(game()->isStoreFlushPending());
    // At 60 frames a second the steps of 0.5 s and 0.4 s took 30 + 24 = 54 frames, and two seconds
    // are 120. Running 65 more stops at frame 119, one short of the flush. This also shows that
    // the later writes at 0.5 s and 0.9 s did not push the deadline back.
    frames(120 - 54 - 1);  // up to the frame before t = 2 s
    // No row exists yet, even though the launch's flush has run: the starting balance of 50 is a
    // default on reading and is not written by init().
    EXPECT_EQ(committed("coins"), "<none>");
    EXPECT_TRUE(game()->isStoreFlushPending());
    frames(1);  // t = 2 s: one flush covers all three
    EXPECT_EQ(committed("coins"), "60");
    EXPECT_EQ(committed("pos"), "3");
    // Only the row's presence is checked, which leaves open how the store writes a bool as text.
    EXPECT_NE(committed("tweeted"), "<none>");
    EXPECT_FALSE(game()->isStoreFlushPending());

    advance(1.0);
    game()->setCoins(61, false);  // a later write schedules a new flush
    EXPECT_TRUE(game()->isStoreFlushPending());
    // The new deadline counts from this second write, not from the earlier flush: at 1.9 s the
    // file still holds 60, and the last 0.1 s brings 61.
    advance(1.9);
    EXPECT_EQ(committed("coins"), "60");
    advance(0.1);
    EXPECT_EQ(committed("coins"), "61");
}

TEST_F(ZGameTest, UnflushedWritesAreLostToAKillButFlushedOnesSurvive) {
    writeCatalogue(1);
    init();
    advance(2.0);
    game()->setCoins(99, false);
    reopenStore();  // killed before the deferred flush ran
    // The 99 never reached the file, so the fallback of 50 comes back. The session count on the
    // next line was committed by the launch's flush during advance(2.0), so it survives.
    EXPECT_EQ(eng::KeyValueStore::getInstance()->getIntegerForKey("coins", 50), 50);
    EXPECT_EQ(eng::KeyValueStore::getInstance()->getIntegerForKey("session_count", 0), 1);
}

TEST_F(ZGameTest, DestroyingWithAFlushPendingLeavesNoTimerBehind) {
    writeCatalogue(1);
    init();
    // Without a pending flush there would be no timer to leave behind, and the rest of the test
    // would prove nothing.
    ASSERT_TRUE(game()->isStoreFlushPending());
    ZGame::destroyInstance();
    advance(3.0);  // would call into the destroyed object if the timer survived
    // There is no value to compare: the test passes by getting through the three seconds above,
    // which run past the two-second deadline.
    SUCCEED();
}

// A stored puzzle index below 0 would set up a board no answer fits (20 keys, no slot): it reads as 0,
// logged once. A value of the wrong type reads as the key's default, whatever its text or number.
TEST_F(ZGameTest, StoredValuesOfTheWrongRangeOrTypeReadAsTheirDefaults) {
    // Two puzzles, so that index 1, the one valid position in the table, has a word for the
    // getWord(-1) check.
    writeCatalogue(2);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // each gets the store as its argument.
        void (*store)(eng::KeyValueStore&);
        int index, coins;
        bool ads;
        const char* logged;  // a warning that contains this, or null
    };
    // Wrong types are not converted: 1.5 under "pos" reads as 0, not as 1. The last row is the
    // counter-check, a valid position that is kept and logs nothing.
    const Case cases[] = {
        {"pos -5", [](eng::KeyValueStore& s) { s.setIntegerForKey("pos", -5); }, 0, 50, true,
         "puzzle index -5"},
        {"pos INT_MIN", [](eng::KeyValueStore& s) { s.setIntegerForKey("pos", INT_MIN); }, 0, 50, true,
         "puzzle index -2147483648"},
        {"pos 1.5", [](eng::KeyValueStore& s) { s.setFloatForKey("pos", 1.5f); }, 0, 50, true,
         "\"pos\" holds type float"},
        {"coins as text", [](eng::KeyValueStore& s) { s.setStringForKey("coins", "lots"); }, 0, 50, true,
         "\"coins\" holds type string"},
        {"ad as text", [](eng::KeyValueStore& s) { s.setStringForKey("ad", "not a flag"); }, 0, 50, true,
         "\"ad\" holds type string"},
        {"pos 1", [](eng::KeyValueStore& s) { s.setIntegerForKey("pos", 1); }, 1, 50, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Flushed values outlive relaunchState(), so the keys of the previous case are removed
        // first. Otherwise the text left under "coins" would add a second warning to the "ad"
        // case, which expects exactly one.
        for (const char* key : {"pos", "coins", "ad"}) kv().deleteValueForKey(key);
        c.store(kv());
        kv().flush();
        // Lines that are logged once per run may be logged again from here, so a warning from an
        // earlier case cannot silence the same one in this case.
        eng::resetLogOnce();
        std::vector<std::string> lines;
        // The sink holds a reference to the vector of this loop pass, so it has to be removed
        // before the pass ends. That is done before the first ASSERT, which could leave the test
        // early.
        eng::setLogSink([&](eng::LogLevel level, const std::string&, const std::string& line) {
            if (level >= eng::LogLevel::Warn) lines.push_back(line);
        });
        init();
        // A second read while the sink is still in place: the count of exactly one line below then
        // covers repeated reads as well as the launch.
        game()->getIndex();
        eng::setLogSink(nullptr);
        EXPECT_EQ(game()->getIndex(), c.index);
        EXPECT_EQ(game()->getCoins(), c.coins);
        EXPECT_EQ(game()->isAd(), c.ads);
        if (c.logged) {
            // A fatal check, because the next line reads the first element and needs it to exist.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        } else {
            // The streamed lines[0] is evaluated only when the check fails, and then the vector
            // has at least one element.
            EXPECT_TRUE(lines.empty()) << lines[0];
        }
        // Index -1 asks for the current puzzle. A position that was not brought back into range
        // would find no entry and give an empty word.
        EXPECT_EQ(game()->getWord(-1).empty(), false);
        relaunchState();
    }
}

// A stored balance outside 0 .. INT_MAX (negative, or too large for an int, which a plain int read
// would cut to its low bits) is clamped at launch, logged, and stored clamped.
TEST_F(ZGameTest, StoredBalanceOutOfRangeIsClampedAtLaunch) {
    writeCatalogue(1);
    struct Case {
        const char* what;
        void (*store)(eng::KeyValueStore&);
        int coins;
        bool logged;
    };
    // The two ends of the range, 0 and INT_MAX, are valid and stay silent; -5 and INT_MIN both
    // become 0 with one line logged.
    const Case cases[] = {
        {"negative", [](eng::KeyValueStore& s) { s.setIntegerForKey("coins", -5); }, 0, true},
        {"the smallest int", [](eng::KeyValueStore& s) { s.setIntegerForKey("coins", INT_MIN); }, 0, true},
        {"the largest int", [](eng::KeyValueStore& s) { s.setIntegerForKey("coins", INT_MAX); }, INT_MAX,
         false},
        {"zero", [](eng::KeyValueStore& s) { s.setIntegerForKey("coins", 0); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.store(kv());
        std::vector<std::string> lines;
        eng::setLogSink([&](eng::LogLevel level, const std::string&, const std::string& line) {
            // Counts only warnings about the balance, so other lines from the launch do not
            // disturb the expected 0 or 1.
            if (level >= eng::LogLevel::Warn && line.find("balance") != std::string::npos)
                lines.push_back(line);
        });
        init();
        eng::setLogSink(nullptr);
        EXPECT_EQ(game()->getCoins(), c.coins);
        // Reads the full 64 bits, so a stored number that matched only in its low 32 bits would
        // fail. The fallback of -1 equals none of the expected balances, so a missing key fails
        // too.
        EXPECT_EQ(kv().getInteger64ForKey("coins", -1), c.coins);
        EXPECT_EQ(lines.size(), c.logged ? 1u : 0u);
        relaunchState();
    }
}

// A position written by something else than the game (past 32 bits, below 0) never wraps onto an early
// puzzle: it is kept in range, said once, and stored back so.
TEST_F(ZGameTest, StoredPositionOutOfRangeIsClampedAtLaunch) {
    writeCatalogue(1);
    struct Case {
        const char* what;
        long long stored;
        int index;
        bool logged;
    };
    // Cut to 32 bits, (1 << 32) + 5 would become puzzle 5; clamped, it becomes INT_MAX. For -(1 <<
    // 40) the low bits are all zero, so a cut would also give 0, and only the expected log line
    // tells clamping from wrapping. Position 1599 is in range and is kept without a line.
    const Case cases[] = {
        {"past 32 bits", (1LL << 32) + 5, INT_MAX, true},
        {"far past 32 bits", LLONG_MAX, INT_MAX, true},
        {"below zero", -3, 0, true},
        {"far below zero", -(1LL << 40), 0, true},
        {"the last puzzle", 1599, 1599, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The UPDATE below changes only an existing row and would succeed without effect if there
        // were none. So the row is created here and flushed, because a second connection sees only
        // committed data.
        kv().setIntegerForKey("pos", 0);
        kv().flush();
        // Written as a 64-bit number straight into the file, as another program could.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(kv().path().c_str(), &db), SQLITE_OK);
        // Waits up to two seconds for a lock held by the store's own connection instead of failing
        // at once with a busy error.
        sqlite3_busy_timeout(db, 2000);
        const std::string sql = "UPDATE kv SET value = " + std::to_string(c.stored) + " WHERE key = 'pos'";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        std::vector<std::string> lines;
        eng::setLogSink([&](eng::LogLevel level, const std::string&, const std::string& line) {
            if (level >= eng::LogLevel::Warn && line.find("puzzle index") != std::string::npos)
                lines.push_back(line);
        });
        init();
        eng::setLogSink(nullptr);
        EXPECT_EQ(game()->getIndex(), c.index);
        // The clamped position must also be in the store, not just in the getter's answer, so that
        // the next launch starts from a value in range.
        EXPECT_EQ(kv().getInteger64ForKey("pos", -1), c.index);
        EXPECT_EQ(lines.size(), c.logged ? 1u : 0u);
        relaunchState();
    }
}

// Coins awarded ahead of their flight are in the stored balance at once and committed by the caller;
// the balance shown takes them as they land, never more than were awarded.
TEST_F(ZGameTest, AwardedCoinsAreStoredAtOnceAndShownAsTheyLand) {
    writeCatalogue(1);
    init();
    game()->setCoins(40, false);
    // From here the stored balance is the shown one plus the coins owed: 40 + 3 = 43, while
    // getCoins() stays at 40.
    game()->awardCoins(3);
    // Flushes at once and leaves no timer pending, so the award does not wait for the two-second
    // flush.
    game()->commitStore();
    EXPECT_EQ(kv().unflushedCount(), 0u);
    EXPECT_FALSE(game()->isStoreFlushPending());
    EXPECT_EQ(game()->getCoins(), 40);
    EXPECT_EQ(kv().getIntegerForKey("coins"), 43);

    // Spending while coins are in the air keeps them in the store.
    game()->setCoins(game()->getCoins() - 15, false);
    EXPECT_EQ(kv().getIntegerForKey("coins"), 28);
    // Moves one coin from owed to shown: 25 + 1 = 26 shown, 2 still owed, and the stored 28 stays
    // the same.
    game()->landCoins(1);
    EXPECT_EQ(game()->getCoins(), 26);
    game()->landCoins(5);  // only the two still owed land
    EXPECT_EQ(game()->getCoins(), 28);
    EXPECT_EQ(game()->getCoinsOwed(), 0);
    // With nothing owed, a late landing changes neither the shown nor the stored balance.
    game()->landCoins(1);
    EXPECT_EQ(game()->getCoins(), 28);
    EXPECT_EQ(kv().getIntegerForKey("coins"), 28);

    // Shown and owed together saturate at the largest balance.
    game()->setCoins(INT_MAX - 2, false);
    game()->awardCoins(10);
    EXPECT_EQ(kv().getIntegerForKey("coins"), INT_MAX);
    game()->landCoins(10);
    EXPECT_EQ(game()->getCoins(), INT_MAX);
}

TEST_F(ZGameTest, SetCoinsSendsTheEventAndPlaysTheSoundOnlyWhenAskedAndSoundIsOn) {
    writeCatalogue(1);
    writeAsset("sounds/BuyItem.mp3", "ID3");
    init();
    std::vector<std::string> heard;
    auto* scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    // The event carries only a pointer to a string as its user data, so the text is copied into
    // the vector while the event is being handled.
    auto* listener = eng::EventListenerCustom::create(ZGame::CUSTOM_EVENT_CHANNEL, [&](eng::EventCustom* e) {
        heard.push_back(*static_cast<const std::string*>(e->getUserData()));
    });
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               scene);

    game()->setCoins(10, true);
    // Taking the paths also empties the record, so each later check sees only what was played
    // since the one before.
    EXPECT_EQ(takeSoundPaths(), std::vector<std::string>{"sounds/BuyItem.mp3"});
    game()->setCoins(11, false);
    EXPECT_TRUE(takeSoundPaths().empty());
    game()->setSoundEnabled(false);
    // Sound is requested here but switched off, so nothing plays. The setter keeps -3 as it is; a
    // negative balance is brought back to 0 only at launch.
    game()->setCoins(-3, true);  // no bounds
    EXPECT_TRUE(takeSoundPaths().empty());
    EXPECT_EQ(game()->getCoins(), -3);
    EXPECT_EQ(kv().getIntegerForKey("coins", 0), -3);
    // One event for each of the three calls, whether or not a sound was asked for or allowed.
    EXPECT_EQ(heard, (std::vector<std::string>(3, "EVENT_COINS_UPDATED")));
}

TEST_F(ZGameTest, ShowFullScreenAdAsksTheHostOnEverySecondCall) {
    writeCatalogue(1);
    init();
    // Of the five calls, the second and the fourth reach the host and the others only count, which
    // makes two requests.
    for (int i = 1; i <= 5; ++i) game()->showFullScreenAd("PUZZLE_COMPLETE");
    auto calls = m_host.callsOf("showFullscreenAd");
    ASSERT_EQ(calls.size(), 2u);
    // In JNI notation: one String argument and no result.
    EXPECT_EQ(calls[0].signature, "(Ljava/lang/String;)V");
    EXPECT_EQ(std::get<std::string>(calls[0].args[0]), "PUZZLE_COMPLETE");
}

TEST_F(ZGameTest, ValueMapToJsonString) {
    ZGame* g = game();
    struct Case {
        eng::ValueMap map;
        std::string json;
    };
    // Numbers go in bare and bools as quoted upper-case words. Floating-point values keep at most
    // six significant digits, so a third becomes 0.333333 and 2.0 loses its fraction.
    const Case cases[] = {
        {{}, "{}"},
        {{{"Hint", eng::Value("Expose")}}, "{\"Hint\": \"Expose\"}"},
        {{{"Level", eng::Value(3)}}, "{\"Level\": 3}"},
        {{{"Index", eng::Value(-12)}}, "{\"Index\": -12}"},
        {{{"On", eng::Value(true)}}, "{\"On\": \"TRUE\"}"},
        {{{"On", eng::Value(false)}}, "{\"On\": \"FALSE\"}"},
        {{{"F", eng::Value(0.5f)}}, "{\"F\": 0.5}"},
        {{{"D", eng::Value(1.0 / 3.0)}}, "{\"D\": 0.333333}"},
        {{{"D", eng::Value(2.0)}}, "{\"D\": 2}"},
        {{{"D", eng::Value(1.5e20)}}, "{\"D\": 1.5e+20}"},
        {{{"Q", eng::Value("say \"hi\"")}},
         "{\"Q\": \"say \"hi\"\"}"},  // copied unescaped, as the host expects
    };
    for (const Case& c : cases) EXPECT_EQ(g->valueMapToJSONString(c.map), c.json);

    // Several entries follow the map's own order, joined by a bare comma.
    eng::ValueMap two{{"A", eng::Value(1)}, {"B", eng::Value(2)}};
    // Builds the expected text by walking the same map, so the check does not depend on whether
    // "A" or "B" comes first.
    std::string expected = "{";
    for (const auto& [k, v] : two) {
        // The text starts as the opening brace alone, with length 1, so the comma is left out
        // before the first entry only.
        if (expected.size() > 1) expected += ",";
        expected += "\"" + k + "\": " + std::to_string(v.asInt());
    }
    expected += "}";
    EXPECT_EQ(g->valueMapToJSONString(two), expected);
}

TEST_F(ZGameTest, TimeComesFromTheEngineClock) {
    eng::Clock::setSource([] { return int64_t{1'700'000'123}; });
    EXPECT_EQ(game()->getTimeInSec(), 1'700'000'123);
    // The low 32 bits of 0x100000005 are 5, and this is what comes back.
    eng::Clock::setSource([] { return int64_t{0x1'0000'0005}; });  // truncated to 32 bits
    EXPECT_EQ(game()->getTimeInSec(), 5);
    // Takes the fake source away so that its fixed time does not reach later tests.
    eng::Clock::setSource(nullptr);
}

TEST(ZGameStatic, RandomLettersAreTheAlphabet) {
    std::string all;
    // Each entry is a C string of one letter rather than a char, so its length is checked before
    // the letters are joined.
    for (const char* l : ZGame::RANDOM_LETTERS) {
        EXPECT_EQ(std::string(l).size(), 1u);
        all += l;
    }
    EXPECT_EQ(all, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

// ---- the catalogue ----

TEST_F(ZGameTest, CatalogueLookUpByIndexAndCurrentPuzzle) {
    // The second entry has its members in another order plus one with a nested array that must be
    // skipped. The third names "w" twice.
    writeAsset(
        "levels.json",
        R"([{"w":"Hot Dog","i":"hotdog","x":1},{"i":"pic1","junk":[1,2],"w":"ap^ple"},{"w":"a","w":"b","i":"c"}])");
    init();
    EXPECT_EQ(game()->getLevelCount(), 3);
    // Index -1 stands for the current puzzle, which is 0 on a first launch. After setIndex(1)
    // below, the same call gives the second entry.
    EXPECT_EQ(game()->getWord(-1), "Hot Dog");  // case kept
    EXPECT_EQ(game()->getImage(-1), "hotdog");
    EXPECT_EQ(game()->getWord(1), "ap^ple");  // member order does not matter
    EXPECT_EQ(game()->getImage(1), "pic1");
    EXPECT_EQ(game()->getWord(2), "a");  // the first of duplicate members
    game()->setIndex(1);
    EXPECT_EQ(game()->getWord(-1), "ap^ple");
    EXPECT_EQ(kv().getIntegerForKey("pos", 0), 1);
}

// Indices start at 0, so 1599 is the 1600th and last puzzle. Index 1600 is the first that ends the
// game, and anything above it counts as over as well.
TEST_F(ZGameTest, GameIsOverAfterPuzzle1600) {
    writeCatalogue(1600);
    init();
    game()->setIndex(1599);
    EXPECT_FALSE(game()->isGameOvered());
    EXPECT_EQ(game()->getWord(-1), "WORD1599");
    game()->setIndex(1600);
    EXPECT_TRUE(game()->isGameOvered());
    game()->setIndex(5000);
    EXPECT_TRUE(game()->isGameOvered());
}

TEST_F(ZGameTest, BadCatalogueLookUpsGiveEmptyTextAndLogOnce) {
    writeAsset("levels.json", R"([{"w":"ONE","i":"one"}, 7, {"w":5}, {"i":"noword"}])");
    std::vector<std::string> lines;
    eng::setLogSink(
        [&](eng::LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
    init();
    // Drops whatever the launch logged, so that the count below covers the look-ups alone.
    lines.clear();
    // Three rounds of six look-ups make 18 calls but only six lines. A word and an image missing
    // from the same entry, as for index 2, count as different look-ups.
    for (int repeat = 0; repeat < 3; ++repeat) {
        EXPECT_EQ(game()->getWord(99), "");  // beyond the array
        EXPECT_EQ(game()->getWord(-2), "");  // negative
        EXPECT_EQ(game()->getWord(1), "");   // not an object
        EXPECT_EQ(game()->getWord(2), "");   // not a string
        EXPECT_EQ(game()->getImage(2), "");  // missing
        EXPECT_EQ(game()->getWord(3), "");   // missing
    }
    eng::setLogSink(nullptr);
    EXPECT_EQ(lines.size(), 6u);  // one line per distinct look-up
    EXPECT_EQ(game()->getWord(0), "ONE");
}

TEST_F(ZGameTest, MissingOrMalformedCatalogueLeavesItEmptyAndStartUpGoesOn) {
    struct Case {
        const char* what;
        const char* content;  // null: no file
    };
    const Case cases[] = {{"missing", nullptr},
                          {"truncated", R"([{"w":"A","i":"a"},)"},
                          {"not JSON", "hello"},
                          {"trailing comma (strict parse)", R"([{"w":"A","i":"a"},])"},
                          {"an object, not an array", R"({"w":"A","i":"a"})"},
                          {"empty", ""}};
    // Nested 200,000 levels deep in 400 KB: a recursive reader runs out of stack on it.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Copied into a vector because the deep case is built at run time. That case keeps only a
    // pointer into the string, which therefore has to live until the loop is done.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"nested 200,000 levels deep", deep.c_str()});
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's file; without this the "missing" case could find one.
        // Removing a file that is not there is no error.
        std::filesystem::remove(m_assets / "levels.json");
        if (c.content) writeAsset("levels.json", c.content);
        std::vector<std::string> lines;
        eng::setLogSink([&](eng::LogLevel level, const std::string&, const std::string& line) {
            if (level == eng::LogLevel::Error) lines.push_back(line);
        });
        // The launch reports success even without a usable catalogue: one error is logged,
        // look-ups give empty text, and the coins still get their default.
        EXPECT_TRUE(game()->init(0, 1, 1.0f, false));
        eng::setLogSink(nullptr);
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(game()->getLevelCount(), 0);
        EXPECT_EQ(game()->getWord(-1), "");
        EXPECT_EQ(game()->getImage(0), "");
        EXPECT_EQ(game()->getCoins(), 50);
        relaunchState();
    }
}

}  // namespace

namespace {

// A Director replaced while a flush was pending (a relaunch, a test fixture) must not leave the store
// without flushes for the rest of the run.
TEST_F(ZGameTest, AFlushLostWithAReplacedDirectorIsScheduledAgain) {
    writeCatalogue(1);
    init();
    ASSERT_TRUE(game()->isStoreFlushPending());
    // Destroys the scheduler together with the flush that was waiting in it. If setCoins() still
    // took that flush as pending, it would schedule nothing and the 70 would never be committed.
    eng::Director::destroyInstance();
    game()->setCoins(70, false);
    advance(2.0);
    EXPECT_EQ(committed("coins"), "70");
}

}  // namespace
