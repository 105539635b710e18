// The monkey: a seeded stream of random player and platform events over the real game, headless, with
// the game's invariants checked after every frame. PICTURO_MONKEY_EVENTS (20,000 by default) and
// PICTURO_MONKEY_SEED choose the run; scripts/monkey runs a million events under the sanitizers. A
// failure names the seed, the event index and the last events, which is all it takes to reproduce it.
//
// Events: taps biased toward the clickables of the screens and dialogs on show, touches that wander off
// their node, back keys, the keys a keyboard sends, the answer typed by a player who knows it, every
// host callback with valid and invalid arguments, clock jumps both ways, background and foreground,
// and waits of random length.
//
// Invariants: the balance never below 0 and changed only by what the game pays and charges (a ledger
// kept from what the monkey did and what the screens awarded); the puzzle index advances by one per
// solved puzzle and never back, and the store holds it; at most one dialog per dialog host; the key
// counters match the keys on slots; a screen that is left is released with its scene; no error-level
// log line that the monkey did not provoke on purpose.
//
// Each run records itself from its last launch as `picturo --record` would. On a failure the recording
// ends there and is replayed by the real binary (`picturo --replay`); when events a recording cannot
// hold happened since the launch (a failing disk, the channel's requests sent from outside, ...), the
// run is first played again from that launch without them, and recorded, if it still fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <sqlite3.h>
#include "app/desktop/HostCallbackRelay.h"
#include "app/desktop/Recording.h"
#include "app/desktop/SessionRecorder.h"
#include "engine/base/Ref.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/KeyCode.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/framework/ZDialog.h"
#include "game/framework/ZLayer.h"
#include "game/host/PersistedKeys.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/ShuffleGenerator.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/PuzzleFixture.h"

namespace {

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The coins each product credits; any other product credits nothing.
int productCoins(int product) {
    switch (product) {
        case 1:
            return 100;
        case 2:
            return 250;
        case 3:
            return 750;
        case 4:
            return 3000;
        case 5:
            return 15000;
        case 6:
            return 500;
        default:
            return 0;
    }
}

void collect(eng::Node* node, std::vector<eng::Node*>& out) {
    if (!node) return;
    out.push_back(node);
    for (eng::Node* child : node->getChildren()) collect(child, out);
}

std::string digitsOut(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) out += c;
    return out;
}

class Monkey : public PuzzleFixture {
protected:
    uint32_t seed = static_cast<uint32_t>(envNumber("PICTURO_MONKEY_SEED", 20261224));
    long events = envNumber("PICTURO_MONKEY_EVENTS", 20000);
    std::mt19937 rng{seed};
    // Only events a recording holds (as the replay of a failure plays them).
    bool recordableOnly = envNumber("PICTURO_MONKEY_RECORDABLE", 0) != 0;
    // A fault of the game's planted by the monkey in its own process (a video on the puzzle screen
    // also takes 15 coins), to show that a failure is found, recorded and replayed.
    bool plantedFault = false;
    // Installed before the launch, so that every connection to the store goes through it.
    test::FaultyDisk disk;
    bool diskFailing = false;

    Options options() const override {
        Options o;
        o.seed = seed;
        // Some runs start near the end of the catalogue, so the last puzzles and what follows them
        // are played too; the others at the start or anywhere.
        std::mt19937 pick(seed ^ 0x5eedu);
        const int start = std::array<int, 4>{0, 0, int(pick() % 1600), 1596}[pick() % 4];
        const int coins = std::array<int, 4>{0, 14, 50, 1000}[pick() % 4];
        o.beforeLaunch = [start, coins](const std::string& dataDir) {
            auto* kv = eng::KeyValueStore::getInstance();
            kv->open(dataDir + "store.sqlite");
            kv->setIntegerForKey("pos", start);
            kv->setIntegerForKey("coins", coins);
            kv->flush();
            eng::KeyValueStore::destroyInstance();
        };
        return o;
    }

    // ---- the run ----
    long eventIndex = -1;
    std::string eventName;
    std::deque<std::string> recent;       // the last events, for the failure report
    std::deque<std::string> ledgerTrail;  // the last changes of the balance and awards
    void ledger(const std::string& what) {
        ledgerTrail.push_back("event " + std::to_string(eventIndex) + ", frame " + std::to_string(framesRun) +
                              ": " + what);
        if (ledgerTrail.size() > 12) ledgerTrail.pop_front();
    }
    std::string failure;
    std::string failureWhat;  // the failure's own words, without where it happened
    uint64_t framesRun = 0;

    // ---- the ledger ----
    int lastCoins = 0;
    int owed = 0;                      // coins the game has awarded and may still credit
    int charges15 = 0, charges30 = 0;  // coin-paid hints asked for and not yet charged
    bool inPurchase = false;
    int purchaseExpected = 0;
    bool overlaySeen = false, tenAwarded = false;
    int rollsCounted = 0;
    std::set<int> rollPrizes;

    // ---- progress ----
    int lastIndex = 0;
    bool solvedSeen = false;
    std::string solvedAnswer;  // the answer the slots spelled, of the puzzle solved last
    int quits = 0, consentsOverOverlay = 0, consentsAnswered = 0;

    // The answer of a puzzle as its screen spells it: upper case, without the gaps and the space.
    static std::string answerOf(int index) {
        std::string w = ZGame::getInstance()->getWord(index);
        std::string out;
        for (char c : w)
            if (c != ' ' && c != '^') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    }

    // ---- logs ----
    bool provoking = false;
    std::vector<std::string> errors;

    // ---- left screens ----
    eng::Scene* lastScene = nullptr;
    std::size_t lastStack = 0;
    std::vector<eng::RefPtr<eng::Scene>> leftScenes;
    int leftChecked = 0;
    int relaunches = 0;
    int dailyClaims = 0;
    std::map<std::string, long> screenEvents;  // events seen by each screen, for the summary

    eng::RefPtr<eng::EventListenerCustom> channel;

    void fail(const std::string& what) {
        if (!failure.empty()) return;
        std::ostringstream out;
        out << "monkey seed " << seed << ", event " << eventIndex << " (" << eventName << "), frame "
            << framesRun << ": " << what << "\n  reproduce: PICTURO_MONKEY_SEED=" << seed
            << " PICTURO_MONKEY_EVENTS=" << eventIndex + 1 << " monkey_tests\n  last events:";
        for (const auto& e : recent) out << "\n    " << e;
        out << "\n  last ledger entries:";
        for (const auto& e : ledgerTrail) out << "\n    " << e;
        failure = out.str();
        failureWhat = what;
    }

    // ---- the recording of the run since its last launch ----
    std::string recordDir;  // made at the first launch; kept when it holds a failure's recording
    std::string recordPath;
    std::unique_ptr<SessionRecorder> recorder;
    bool keepEveryRecording = false;        // one file for each launch, not only the last
    std::vector<std::string> segments;      // the recordings made, oldest first
    std::vector<std::string> unrecordable;  // events since the last launch that a recording cannot hold
    // Where the last launch left off, to play the run again from there.
    struct LaunchPoint {
        long event = -1;  // the event that (re)launched, -1 for the first launch
        bool relaunched = false;
        std::vector<eng::KeyValueStore::Entry> store;
        int64_t clock = 0;
        std::mt19937 rng;
    } launchPoint;
    bool failureRecorded = false;
    int replayExit = -1;
    std::string replayAnswer;  // the replay's line on standard output

    void SetUp() override { launch(withRecording(options())); }

    Options withRecording(Options o) {
        o.beforeApplication = [this] { startRecording(); };
        return o;
    }

    void startRecording() {
        recorder.reset();
        if (recordDir.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "picturo-monkey-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            recordDir = pattern;
        }
        recordPath = recordDir + "/monkey-" + std::to_string(seed) +
                     (keepEveryRecording ? "-" + std::to_string(segments.size()) : "") + ".jsonl";
        segments.push_back(recordPath);
        std::string error;
        recorder = SessionRecorder::open(recordPath, error);
        ASSERT_TRUE(recorder) << error;
        // Each launch stands for a new process, as the binary's replay is one: what the game keeps for
        // the process starts again (the key shuffle from its seed, the streak without hints, the keys'
        // stacking order). The key counters are left alone: a screen torn down must clear them itself.
        ShuffleGenerator::shared().restart();
        GameScene::s_NoOfSolvedInARowWithoutHints = 0;
        Key::s_NoOfLetters = 0;
        Key::s_LocalZOrder = Key::kBaseZOrder;
        launchPoint.store = store().allEntries();
        launchPoint.clock = eng::Clock::nowSeconds64();
        recorder->beginFollowingClock(seed, eng::Director::getInstance()->getFrameSize(), false);
        recorder->setInner(&host());
        setHost(recorder.get());
        unrecordable.clear();
    }

    // An event a recording cannot hold happened (in a run of recordable events only, it is not played).
    void notRecordable(const std::string& what) {
        if (std::find(unrecordable.begin(), unrecordable.end(), what) == unrecordable.end())
            unrecordable.push_back(what);
    }

    void markLaunch(long event, bool relaunched) {
        launchPoint.event = event;
        launchPoint.relaunched = relaunched;
        launchPoint.rng = rng;
    }

    void TearDown() override {
        shutdown();
        recorder.reset();
        // A failure's recording stays for the developer; otherwise nothing is left behind.
        std::error_code ec;
        if (!recordDir.empty() && !(failureRecorded && !failure.empty()))
            std::filesystem::remove_all(recordDir, ec);
        PuzzleFixture::TearDown();
    }

    void start() {
        eng::setLogSink([this](eng::LogLevel level, const std::string& tag, const std::string& line) {
            // A failing disk is provoked on purpose: the store says so (once per failure).
            if (diskFailing && tag == "KeyValueStore") return;
            if (level == eng::LogLevel::Error && !provoking) errors.push_back(tag + ": " + line);
        });
        for (int s = 0; s < 200; ++s) rollPrizes.insert(GameScene::rollPrizeFor(s));
        channel = eng::EventListenerCustom::create(ZGame::CUSTOM_EVENT_CHANNEL, [this](eng::EventCustom* e) {
            const auto* name = static_cast<const std::string*>(e->getUserData());
            if (name) onChannel(*name);
        });
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(channel.get(),
                                                                                              -1000);
        lastCoins = ZGame::getInstance()->getCoins();
        lastIndex = ZGame::getInstance()->getIndex();
        lastScene = runningScene();
        lastStack = eng::Director::getInstance()->getSceneStackSize();
    }

    void finish() {
        if (channel) eng::Director::getInstance()->getEventDispatcher()->removeEventListener(channel.get());
        channel = nullptr;
        leftScenes.clear();
        eng::setLogSink({});
    }

    void onChannel(const std::string& name) {
        if (name == "EVENT_COINS_UPDATED") return onCoins();
        if (name == "EVENT_EXPOSE_COINS" || name == "EVENT_REMOVE_COINS") ++charges15;
        if (name == "EVENT_SOLVE_COINS") ++charges30;
    }

    void onCoins() {
        const int now = ZGame::getInstance()->getCoins();
        const int delta = now - lastCoins;
        lastCoins = now;
        if (now < 0) return fail("the balance is " + std::to_string(now));
        if (delta == 0) return;
        ledger("balance " + std::to_string(delta) + " to " + std::to_string(now) + ", owed " +
               std::to_string(owed));
        if (delta < 0) {
            if (delta == -GameScene::kExposePrice && charges15 > 0) {
                --charges15;
            } else if (delta == -GameScene::kSolvePrice && charges30 > 0) {
                --charges30;
            } else {
                fail("a charge of " + std::to_string(-delta) + " coins that no coin-paid hint asked for (" +
                     std::to_string(charges15) + " 15-coin and " + std::to_string(charges30) +
                     " 30-coin hints asked for)");
            }
            return;
        }
        // A daily reward: claimed on the open dialog, the coins of the day the store says is due.
        if (dailyDialogOpen()) {
            int day = store().getIntegerForKey(keys::kNextRewardScheduledDay.name, 1);
            if (day < 1 || day > DailyRewardsDialog::kDays) day = 1;
            if (delta == DAY_COINS[day - 1]) {
                ++dailyClaims;
                ledger("daily reward of day " + std::to_string(day));
                return;
            }
        }
        if (inPurchase) {
            if (delta != purchaseExpected)
                fail("a purchase credited " + std::to_string(delta) + " coins, not " +
                     std::to_string(purchaseExpected));
            purchaseExpected = 0;
            return;
        }
        if (delta > owed) {
            fail("a credit of " + std::to_string(delta) + " coins with only " + std::to_string(owed) +
                 " coins awarded and not yet credited");
            return;
        }
        owed -= delta;
    }

    GameScene* puzzleScreen() const { return screen(); }

    bool dailyDialogOpen() const {
        std::vector<eng::Node*> nodes;
        collect(runningScene(), nodes);
        for (eng::Node* n : nodes)
            if (dynamic_cast<DailyRewardsDialog*>(n)) return true;
        return false;
    }

    // Every check that holds between two frames.
    void checkFrame() {
        ++framesRun;
        ZGame* game = ZGame::getInstance();
        if (game->getCoins() != lastCoins)
            fail("the balance moved from " + std::to_string(lastCoins) + " to " +
                 std::to_string(game->getCoins()) + " without the coins event");
        if (game->getCoins() < 0) fail("the balance is below 0");
        if (!errors.empty()) {
            fail("error logged: " + errors.front());
            errors.clear();
        }

        GameScene* gs = puzzleScreen();
        if (traceFrom >= 0 && eventIndex >= traceFrom)
            std::printf("  frame %llu: coins %d owed %d index %d scene %p gs %p pending %d overlay %d\n",
                        static_cast<unsigned long long>(framesRun), game->getCoins(), owed, game->getIndex(),
                        static_cast<void*>(runningScene()), static_cast<void*>(gs),
                        gs ? gs->getPendingCoins() : -1, gs && gs->getCompletionOverlay());
        if (traceFrom >= 0 && eventIndex >= traceFrom && gs) {
            std::string sp;
            for (const auto& slot : gs->getSlots()) sp += slot->getName().empty() ? "_" : slot->getName();
            std::printf("    answer '%s' slots '%s' moved %d moving %d levelup %d\n", gs->getAnswer().c_str(),
                        sp.c_str(), Key::s_NoOfMoved, Key::s_NoOfMoving, gs->getLevelUpLayer() != nullptr);
        }
        if (gs) {
            // Awards the ledger learns from the screen: the completion overlay's 3 coins, the roll's prize.
            if (gs->getCompletionOverlay() && !overlaySeen) {
                overlaySeen = true;
                tenAwarded = false;
                if (gs->getPendingCoins() != 3)
                    fail("the completion overlay opened with " + std::to_string(gs->getPendingCoins()) +
                         " coins");
                owed += 3;
                ledger("overlay awards 3");
            }
            if (!gs->getCompletionOverlay()) overlaySeen = false;
            // Each roll of a level-up screen (the first, and the one a roll-again video buys) pays its
            // prize once; a node's address cannot tell rolls apart (a new selector may reuse it).
            if (!gs->getLevelUpLayer()) {
                rollsCounted = 0;
            } else if (gs->getRollPrize() > 0) {
                const int rolls = 1 + (gs->isRollAgainUsed() ? 1 : 0);
                for (; rollsCounted < rolls; ++rollsCounted) {
                    if (!rollPrizes.count(gs->getRollPrize()))
                        fail("a roll prize of " + std::to_string(gs->getRollPrize()) + " coins");
                    owed += gs->getRollPrize();
                    ledger("roll awards " + std::to_string(gs->getRollPrize()));
                }
            }
            // The slots spell the answer: the puzzle counts as solved.
            std::string spelled;
            for (const auto& slot : gs->getSlots()) spelled += slot->getName();
            std::string answer = gs->getAnswer();
            std::erase(answer, ' ');
            if (!answer.empty() && spelled == answer) {
                solvedSeen = true;
                solvedAnswer = answer;
            }

            int moved = 0;
            for (const auto& key : gs->getKeys()) moved += key->isMoved();
            if (moved != Key::s_NoOfMoved)
                fail(std::to_string(moved) + " keys on slots but the counter says " +
                     std::to_string(Key::s_NoOfMoved));
            if (Key::s_NoOfMoving < 0 || Key::s_NoOfMoving > static_cast<int>(2 * gs->getKeys().size()))
                fail("keys in flight: " + std::to_string(Key::s_NoOfMoving));
        } else {
            overlaySeen = false;
            rollsCounted = 0;
        }

        const int index = game->getIndex();
        if (index < lastIndex)
            fail("the puzzle index went back from " + std::to_string(lastIndex) + " to " +
                 std::to_string(index));
        if (index > lastIndex + 1)
            fail("the puzzle index jumped from " + std::to_string(lastIndex) + " to " +
                 std::to_string(index));
        if (index == lastIndex + 1) {
            if (!solvedSeen)
                fail("the puzzle index advanced to " + std::to_string(index) + " without a solved puzzle");
            // The advance belongs to the puzzle it leaves: one solved on a screen left behind must not
            // move the index past a puzzle never played.
            else if (solvedAnswer != answerOf(lastIndex))
                fail("the puzzle index advanced from " + std::to_string(lastIndex) +
                     " by the solved answer '" + solvedAnswer + "', not that puzzle's '" +
                     answerOf(lastIndex) + "': puzzle " + std::to_string(lastIndex) + " is skipped");
            solvedSeen = false;
        }
        lastIndex = index;
        if (store().getIntegerForKey("pos", -1) != index)
            fail("the store holds pos " + std::to_string(store().getIntegerForKey("pos", -1)) +
                 " for index " + std::to_string(index));

        std::vector<eng::Node*> nodes;
        collect(runningScene(), nodes);
        for (eng::Node* n : nodes) {
            auto* layer = dynamic_cast<ZLayer*>(n);
            if (!layer || !layer->getDialogHost()) continue;
            int dialogs = 0;
            for (eng::Node* c : layer->getDialogHost()->getChildren())
                dialogs += dynamic_cast<ZDialog*>(c) != nullptr;
            if (dialogs > 1) fail(std::to_string(dialogs) + " dialogs open on one host");
        }

        checkLeftScreens();
    }

    // A scene replaced (or popped) is kept here until no transition runs; then nothing but this list may
    // hold it, and none of its nodes may still run.
    void checkLeftScreens() {
        auto* director = eng::Director::getInstance();
        if (director->isInTransition()) return;
        eng::Scene* now = runningScene();
        const std::size_t stack = director->getSceneStackSize();
        for (auto& left : leftScenes) {
            if (left.get() == now) continue;  // came back (a pop to it)
            std::vector<eng::Node*> nodes;
            collect(left.get(), nodes);
            for (eng::Node* n : nodes) {
                if (n->isRunning()) {
                    fail("a node (" + n->getDescription() + ") of a left screen still runs");
                    break;
                }
            }
            ++leftChecked;
            if (left->getReferenceCount() != 1)
                fail("a left screen's scene is still held " + std::to_string(left->getReferenceCount() - 1) +
                     " times");
        }
        leftScenes.clear();
        lastScene = now;
        lastStack = stack;
    }

    void runFrames(int n) {
        for (int i = 0; i < n && failure.empty(); ++i) {
            eng::Scene* before = runningScene();
            const std::size_t stackBefore = eng::Director::getInstance()->getSceneStackSize();
            // Hold the running scene across the frame, so that if the frame replaces it, the check can see
            // who else still holds it.
            eng::RefPtr<eng::Scene> hold(before);
            frames(1);
            eng::Scene* after = runningScene();
            if (after != before && before && !eng::Director::getInstance()->isInTransition() &&
                eng::Director::getInstance()->getSceneStackSize() <= stackBefore)
                leftScenes.push_back(hold);
            hold = nullptr;
            checkFrame();
        }
    }

    // ---- events ----
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    // Visible clickables of the screens and visible nodes of the dialogs on show.
    std::vector<eng::Node*> targets() {
        std::vector<eng::Node*> all, out;
        collect(runningScene(), all);
        for (eng::Node* n : all) {
            if (auto* layer = dynamic_cast<ZLayer*>(n)) {
                for (const auto& c : layer->getClickables())
                    if (isShown(c.get())) out.push_back(c.get());
            }
            if (auto* dialog = dynamic_cast<ZDialog*>(n)) {
                std::vector<eng::Node*> inside;
                collect(dialog, inside);
                for (eng::Node* c : inside)
                    if (c != dialog && isShown(c) && c->getContentSize().width > 0) out.push_back(c);
            }
        }
        return out;
    }

    eng::Vec2 randomPoint() {
        const eng::Size s = eng::Director::getInstance()->getVisibleSize();
        return {static_cast<float>(uniform(-20, int(s.width) + 20)),
                static_cast<float>(uniform(-20, int(s.height) + 20))};
    }

    eng::Vec2 pointOn(eng::Node* node) {
        const eng::Rect box = worldBox(node);
        std::uniform_real_distribution<float> fx(box.getMinX(), box.getMaxX()),
            fy(box.getMinY(), box.getMaxY());
        return chance(0.7) ? eng::Vec2(box.getMidX(), box.getMidY()) : eng::Vec2(fx(rng), fy(rng));
    }

    const long traceFrom = envNumber("PICTURO_MONKEY_TRACE", -1);
    void note(const std::string& what) {
        if (traceFrom >= 0 && eventIndex >= traceFrom) {
            GameScene* gs = puzzleScreen();
            std::printf(
                "event %ld: %s | coins %d owed %d index %d | %s pending %d overlay %d levelup %d prize %d "
                "again %d\n",
                eventIndex, what.c_str(), ZGame::getInstance()->getCoins(), owed,
                ZGame::getInstance()->getIndex(), gs ? "puzzle" : "-", gs ? gs->getPendingCoins() : -1,
                gs && gs->getCompletionOverlay(), gs && gs->getLevelUpLayer(), gs ? gs->getRollPrize() : -1,
                gs && gs->isRollAgainUsed());
        }
        eventName = what;
        recent.push_back(std::to_string(eventIndex) + ": " + what);
        if (recent.size() > 12) recent.pop_front();
    }

    std::string screenName() const {
        eng::Scene* scene = runningScene();
        if (!scene) return "none";
        if (eng::Director::getInstance()->isInTransition()) return "transition";
        for (eng::Node* c : scene->getChildren())
            if (dynamic_cast<ZLayer*>(c)) return c->getDescription();
        return scene->getDescription() +
               (scene->getChildren().empty() ? "" : "/" + scene->getChildren().front()->getDescription());
    }

    void oneEvent() {
        // The player left the game (the back key on the home screen ends the run): start it again.
        if (!runningScene() || eng::Director::getInstance()->isEnded()) return relaunch();
        const std::string screen = screenName();
        ++screenEvents[screen];
        // Every relaunch passes the splash; most events there only wait, so the run reaches the screens.
        if (screen == "Scene/SplashScene" && chance(0.8))
            return note("wait on the splash"), runFrames(uniform(5, 60));
        // A player on the home screen mostly goes on playing.
        if (screen == "HomeScene" && chance(0.25)) {
            if (eng::Node* play = findNode([](eng::Node* n) { return n->getName() == "play"; });
                play && isShown(play)) {
                note("tap play");
                const eng::Vec2 p = pointOn(play);
                touchDown(p);
                runFrames(1);
                touchUp(p);
                return runFrames(uniform(1, 30));
            }
        }
        // A player on the terms screen mostly answers it (its buttons are not among the clickables), so
        // later starts go home and a consent prompt in play pushes the terms over the puzzle.
        if (screen == "PrivacyScene" && chance(0.2)) {
            static const char* const kButtons[] = {"terms_accept", "accept", "accept", "decline"};
            const char* button = kButtons[uniform(0, 3)];
            if (eng::Node* b = findNode([button](eng::Node* n) { return n->getName() == button; });
                b && isShown(b)) {
                note(std::string("tap ") + button);
                const eng::Vec2 p = pointOn(b);
                touchDown(p);
                runFrames(1);
                touchUp(p);
                return runFrames(uniform(1, 30));
            }
        }
        const int roll = uniform(0, 999);
        auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
        if (roll < 380) {
            auto t = targets();
            if (t.empty()) return note("no target"), runFrames(1);
            eng::Node* node = t[uniform(0, int(t.size()) - 1)];
            const eng::Vec2 p = pointOn(node);
            note("tap " + node->getDescription() + " '" + node->getName() + "' at " +
                 std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
            touchDown(p);
            runFrames(1);
            touchUp(p);
            runFrames(uniform(1, 4));
        } else if (roll < 450) {
            const eng::Vec2 p = randomPoint();
            note("tap anywhere at " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
            touchDown(p);
            runFrames(1);
            touchUp(p);
            runFrames(1);
        } else if (roll < 520) {
            // A touch that begins on a node and wanders, maybe off it, before it ends.
            auto t = targets();
            eng::Vec2 p = t.empty() ? randomPoint() : pointOn(t[uniform(0, int(t.size()) - 1)]);
            note("wandering touch from " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
            touchDown(p);
            for (int k = uniform(1, 6); k > 0 && failure.empty(); --k) {
                p +=
                    eng::Vec2(static_cast<float>(uniform(-150, 150)), static_cast<float>(uniform(-150, 150)));
                touchMove(p);
                runFrames(uniform(0, 3));
            }
            touchUp(chance(0.5) ? p : randomPoint());
            runFrames(1);
        } else if (roll < 570 && !(screen == "HomeScene" && chance(0.85))) {
            // (Most back keys on the home screen are held back: each ends the run, and the run should
            // spend its events on the screens rather than on relaunches.)
            note("back key");
            pressBack();
            runFrames(uniform(1, 3));
        } else if (roll < 600) {
            // Letters (what a desktop player types), digits, and the other keys a keyboard sends.
            static constexpr eng::KeyCode kKeys[] = {
                eng::KeyCode::Enter, eng::KeyCode::Space, eng::KeyCode::Backspace, eng::KeyCode::Left,
                eng::KeyCode::Right, eng::KeyCode::Up,    eng::KeyCode::Down,      eng::KeyCode::Menu,
                eng::KeyCode::None,  eng::KeyCode::F11};
            const int pick = uniform(0, 9);
            const eng::KeyCode k = pick < 6   ? eng::KeyCode(int(eng::KeyCode::A) + uniform(0, 25))
                                   : pick < 7 ? eng::KeyCode(int(eng::KeyCode::Num0) + uniform(0, 9))
                                              : kKeys[uniform(0, 9)];
            note("key '" + eng::keyCodeName(k) + "'");
            // A key without a name has no line in a recording.
            const bool play = k != eng::KeyCode::None || !recordableOnly;
            if (k == eng::KeyCode::None) notRecordable("a key without a name");
            if (play) dispatcher->dispatchKeyPressed(k);
            runFrames(1);
            if (play) dispatcher->dispatchKeyReleased(k);
            runFrames(1);
        } else if (roll < 650) {
            // A player who knows the answer types it (sometimes only its start).
            GameScene* gs = puzzleScreen();
            if (!gs) return note("type: no puzzle"), runFrames(1);
            std::string answer = gs->getAnswer();
            std::erase(answer, ' ');
            if (chance(0.3) && !answer.empty()) answer.resize(uniform(1, int(answer.size())));
            note("type '" + answer + "'");
            for (char c : answer) {
                // Down, one checked frame, up: the fixture's tap would run its frame unchecked.
                if (Key* key = freeKey(c)) {
                    const eng::Rect box = worldBox(key);
                    touchDown({box.getMidX(), box.getMidY()});
                    runFrames(1);
                    touchUp({box.getMidX(), box.getMidY()});
                }
                runFrames(1);
                if (!failure.empty()) return;
            }
            // The roads that once lost or doubled a solved puzzle's coins: a consent prompt, and the
            // session's end, while the completion overlay is open (before or after its advance), or
            // at any other moment of play.
            const bool road = chance(0.15);
            if (road) {
                for (int f = 0;
                     f < 30 && failure.empty() && gs == puzzleScreen() && !gs->getCompletionOverlay(); ++f)
                    runFrames(1);
                runFrames(uniform(0, 10));
            } else {
                runFrames(uniform(1, 20));
            }
            if (road && failure.empty() && gs == puzzleScreen()) {
                // (The prompt pushes the terms only once the splash has handed over to home.)
                if (ZGame::getInstance()->gameStarted == 1 && chance(0.6)) {
                    note("consent over the overlay");
                    ++consentsOverOverlay;
                    fireHostCallback(HostCallbackEvent("consent"), HostCallbackSource::Automation);
                    runFrames(1);
                    // Mostly answered at once, so the flow's new home is reached and play goes on.
                    for (const char* button : {"terms_accept", "accept"}) {
                        if (!chance(0.8)) break;
                        eng::Node* b = findNode([button](eng::Node* n) { return n->getName() == button; });
                        if (!b || !isShown(b)) break;
                        note(std::string("tap ") + button);
                        if (std::string(button) == "accept") ++consentsAnswered;
                        const eng::Vec2 p = pointOn(b);
                        touchDown(p);
                        runFrames(1);
                        touchUp(p);
                        runFrames(uniform(1, 30));
                    }
                } else {
                    quitAndRelaunch();
                }
            }
        } else if (roll < 740) {
            hostCallback();
        } else if (roll < 770) {
            static constexpr int64_t kJumps[] = {
                1, 59, 3600, 86'400, 7 * 86'400, 31'536'000, 10 * 31'536'000LL};
            const int64_t jump = kJumps[uniform(0, 6)] * (chance(0.3) ? -1 : 1);
            note("clock " + std::to_string(jump));
            // A recording holds no time before 1970.
            const bool before1970 = eng::Clock::nowSeconds64() + jump < 0;
            if (before1970) notRecordable("a clock before 1970");
            if (!before1970 || !recordableOnly) moveClock(jump);
            runFrames(1);
        } else if (roll < 780) {
            // The disk fills up, turns read-only, or works again.
            const int what = uniform(0, 2);
            note(what == 0 ? "disk full" : what == 1 ? "disk read-only" : "disk works");
            const int space = what == 0 ? uniform(0, 20000) : -1;
            // The disk is no input of a session: a run of recordable events keeps it working.
            if (what != 2) notRecordable("a failing disk");
            if (!recordableOnly) {
                disk.setSpaceLeft(space);
                disk.setReadOnly(what == 1);
            }
            if (what == 2) {
                // The store says it commits again at the next flush; until then its lines are expected.
                runFrames(uniform(1, 200));
                store().flush();
                diskFailing = false;
            } else {
                diskFailing = !recordableOnly;
                runFrames(1);
            }
        } else if (roll < 782 || (ZGame::getInstance()->isGameOvered() && chance(0.01))) {
            relaunch();
        } else if (roll < 783) {
            // The requests the home screen and the side menu send for the hosted dialogs, at any moment.
            static const char* const kRequests[] = {"EVENT_SHOW_DAILY_REWARDS", "EVENT_SHOW_STORE_DIALOG",
                                                    "EVENT_DATA_SETTINGS"};
            const std::string request = kRequests[uniform(0, 2)];
            note("request " + request);
            notRecordable("a request sent on the channel from outside");
            if (!recordableOnly) ZGame::getInstance()->sendCustomEvent(request);
            runFrames(uniform(1, 10));
        } else if (roll < 785) {
            // The puzzle screen made anew over the running one, as the way back into play does: the
            // screen left must go with its scene.
            note("new puzzle screen");
            notRecordable("a puzzle screen made from outside");
            if (!recordableOnly) eng::Director::getInstance()->replaceScene(GameScene::createScene());
            runFrames(uniform(1, 5));
        } else if (roll < 790) {
            note("background and foreground");
            eng::Application::getInstance()->enterBackground();
            // Frames stepped in the background: a replay's frame loop stops there, as a window's does.
            int background = uniform(0, 3);
            if (background > 0) notRecordable("frames in the background");
            if (recordableOnly) background = 0;
            runFrames(background);
            eng::Application::getInstance()->enterForeground();
            runFrames(1);
        } else {
            const int n = chance(0.9) ? uniform(1, 40) : uniform(60, 900);
            note("advance " + std::to_string(n) + " frames");
            runFrames(n);
        }
    }

    void hostCallback() {
        // Purchases are rare (they would keep the balance too high for the store to open on a short
        // balance); videos, consent and banners are common.
        const int r = uniform(0, 99);
        const int kind = r < 3 ? 0 : r < 50 ? 1 : r < 65 ? 2 : 3;
        if (kind == 0) {
            const int product = uniform(-3, 12);
            const int before = ZGame::getInstance()->getCoins();
            const int coins = productCoins(product);
            note("purchase " + std::to_string(product));
            inPurchase = true;
            purchaseExpected = static_cast<int>(std::min<int64_t>(coins, int64_t(INT_MAX) - before));
            provoking = coins == 0;  // an unknown product is logged
            fireHostCallback(HostCallbackEvent("iap", product), HostCallbackSource::Automation);
            provoking = false;
            inPurchase = false;
            if (purchaseExpected != 0)
                fail("the purchase of product " + std::to_string(product) + " credited nothing");
            runFrames(1);
        } else if (kind == 1) {
            static const char* const kPlacements[] = {
                "ROLL_AGAIN",   "10_MORE_COINS", "REMOVE_LETTERS", "EXPOSE_A_LETTER", "",
                "DAILY_REWARD", "junk"};
            const std::string placement = kPlacements[uniform(0, 6)];
            // The game stores the placement when it asks for a video; the monkey writes it as if the
            // game had asked for any. A recording holds no such write: a run of recordable events
            // delivers the video for the placement the game stored itself.
            const std::string stored = store().getStringForKey("video_placement", "");
            const std::string paid = recordableOnly ? stored : placement;
            note("video watched for '" + paid + "'");
            if (placement != stored) notRecordable("a video placement stored from outside");
            if (!recordableOnly) store().setStringForKey("video_placement", placement);
            // The 10-coin video pays only from the completion overlay, once.
            GameScene* gs = puzzleScreen();
            if (paid == "10_MORE_COINS" && gs && gs->getCompletionOverlay() && !tenAwarded) {
                owed += 10;
                tenAwarded = true;
                ledger("video awards 10");
            }
            fireHostCallback(HostCallbackEvent("video"), HostCallbackSource::Automation);
            if (plantedFault && gs && gs == puzzleScreen() && ZGame::getInstance()->getCoins() >= 15)
                ZGame::getInstance()->setCoins(ZGame::getInstance()->getCoins() - 15, false);
            runFrames(1);
        } else if (kind == 2) {
            note("consent");
            fireHostCallback(HostCallbackEvent("consent"), HostCallbackSource::Automation);
            runFrames(1);
        } else {
            static const float kValues[] = {std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity(),
                                            0.0f,
                                            -1.0f,
                                            -5e9f,
                                            5e9f,
                                            1e38f,
                                            50.0f,
                                            150.0f,
                                            2.5f};
            const float pass = kValues[uniform(0, 10)], height = kValues[uniform(0, 10)];
            note("banner " + std::to_string(pass) + " " + std::to_string(height));
            // A recording's numbers are finite (JSON has no NaN or infinity).
            const bool finite = std::isfinite(pass) && std::isfinite(height);
            if (!finite) notRecordable("a banner report of NaN or infinity");
            if (finite || !recordableOnly)
                fireHostCallback(HostCallbackEvent("banner", 0, pass, height),
                                 HostCallbackSource::Automation);
            runFrames(1);
        }
    }

    void playEvents(long from) {
        for (eventIndex = from; eventIndex < events && failure.empty(); ++eventIndex) {
            oneEvent();
            host().clearCalls();
            takeSounds();
        }
        --eventIndex;
    }

    // The failure found, handed over as a recording: the run since its last launch, ended at the
    // failure's frame, and what the real binary's replay of it says.
    void recordFailure() {
        if (!recorder) return;
        const std::string found = failure;
        if (!unrecordable.empty() && !recordableOnly) {
            std::string which;
            for (std::size_t i = 0; i < unrecordable.size(); ++i)
                which += (i == 0 ? "" : i + 1 == unrecordable.size() ? " and " : ", ") + unrecordable[i];
            const std::string what = failureWhat;
            const long from = launchPoint.event;
            playAgainRecordable();
            if (failure.empty()) {
                failure = found + "\n  no recording: since the launch at event " + std::to_string(from) +
                          " the run had " + which +
                          ", which a recording cannot hold, and played again without them it does not fail";
                return;
            }
            const bool same = digitsOut(failureWhat) == digitsOut(what);
            failure = found + "\n  played again from the launch at event " + std::to_string(from) +
                      " without " + which + " (which a recording cannot hold), it fails " +
                      (same ? "the same way" : "another way") + ":\n" + failure;
        }
        recorder->finish();
        failureRecorded = true;
        failure += "\n  recording (from the launch at event " + std::to_string(launchPoint.event) +
                   "): " + recordPath;
        replayThroughBinary();
        failure += "\n  picturo --replay " + recordPath + ": exit " + std::to_string(replayExit) + ", " +
                   replayAnswer;
    }

    // Plays the run again from its last launch, the same store, clock and random stream, with only the
    // events a recording holds, until it fails or the events run out.
    void playAgainRecordable() {
        const LaunchPoint from = launchPoint;
        finish();
        shutdown();
        recorder.reset();
        failure.clear();
        failureWhat.clear();
        recent.clear();
        ledgerTrail.clear();
        recordableOnly = true;
        disk.setSpaceLeft(-1);
        disk.setReadOnly(false);
        diskFailing = false;
        Options o = options();
        o.clockSeconds = from.clock;
        o.beforeLaunch = [entries = from.store](const std::string& dataDir) {
            auto* kv = eng::KeyValueStore::getInstance();
            kv->open(dataDir + "store.sqlite");
            for (const auto& e : entries) {
                using Type = eng::KeyValueStore::Type;
                if (e.type == Type::Integer) kv->setIntegerForKey(e.key, e.value.asInt());
                if (e.type == Type::Bool) kv->setBoolForKey(e.key, e.value.asBool());
                if (e.type == Type::Float) kv->setFloatForKey(e.key, e.value.asFloat());
                if (e.type == Type::String) kv->setStringForKey(e.key, e.value.asString());
            }
            kv->flush();
            eng::KeyValueStore::destroyInstance();
        };
        launch(withRecording(o));
        resetWatch();
        rng = from.rng;
        start();
        markLaunch(from.event, from.relaunched);
        if (from.relaunched) runFrames(1);
        playEvents(from.event + 1);
    }

    // `picturo --replay` on the recording, in a data directory of its own; its answer line and exit code.
    void replayThroughBinary() {
        const std::string log = recordPath + ".replay-log";
        const std::string command =
            std::string("'") + PICTURO_BINARY + "' --replay '" + recordPath + "' 2>'" + log + "'";
        replayAnswer.clear();
        FILE* out = popen(command.c_str(), "r");
        if (!out) {
            replayAnswer = "cannot run " + command;
            return;
        }
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, out)) replayAnswer += buffer;
        const int status = pclose(out);
        replayExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        while (!replayAnswer.empty() && replayAnswer.back() == '\n') replayAnswer.pop_back();
    }

    void run() {
        start();
        markLaunch(-1, false);
        playEvents(0);
        if (!failure.empty()) recordFailure();
        // The disk works again: everything the game holds is committed, as another connection sees.
        disk.setSpaceLeft(-1);
        disk.setReadOnly(false);
        store().flush();
        diskFailing = false;
        if (failure.empty()) checkCommitted();
        finish();
    }

    // The process ends (as a kill would: nothing uncommitted is kept) and the game starts again on the
    // same store: it must resume from the last commit. After the catalogue's end the store is given a
    // new starting puzzle, so long runs keep playing.
    void relaunch() {
        note("relaunch");
        disk.setSpaceLeft(-1);
        disk.setReadOnly(false);
        diskFailing = false;
        if (chance(0.5)) store().flush();  // else the last deferred flush is what survives
        const std::string oldStore = store().path();
        if (recorder) recorder->finish();
        finish();
        shutdown();
        recorder.reset();
        long long coins = -1, pos = -1;
        readCommitted(oldStore, coins, pos);
        const int restart = pos > ZGame::LAST_PUZZLE_INDEX ? uniform(0, ZGame::LAST_PUZZLE_INDEX) : -1;
        Options o = options();
        o.clockSeconds = int64_t{1'750'000'000} + uniform(0, 400'000'000);
        o.beforeLaunch = [oldStore, restart](const std::string& dataDir) {
            std::filesystem::copy_file(oldStore, dataDir + "store.sqlite");
            if (restart < 0) return;
            auto* kv = eng::KeyValueStore::getInstance();
            kv->open(dataDir + "store.sqlite");
            kv->setIntegerForKey("pos", restart);
            kv->flush();
            eng::KeyValueStore::destroyInstance();
        };
        launch(withRecording(o));
        ZGame* game = ZGame::getInstance();
        if (game->getCoins() != coins || game->getIndex() != (restart >= 0 ? restart : pos))
            fail("relaunched with " + std::to_string(game->getCoins()) + " coins at " +
                 std::to_string(game->getIndex()) + "; the store had committed " + std::to_string(coins) +
                 " at " + std::to_string(pos));
        // No puzzle was skipped: the game resumes at the puzzle after the last one solved, or at the
        // one it was playing.
        if (restart < 0 && pos > lastIndex)
            fail("relaunched at puzzle " + std::to_string(pos) + " although play had reached only " +
                 std::to_string(lastIndex));
        resetWatch();
        start();
        ++relaunches;
        markLaunch(eventIndex, true);
        runFrames(1);
    }

    // What the ledger and the progress checks carry over frames, as a new launch finds it.
    void resetWatch() {
        owed = charges15 = charges30 = 0;
        inPurchase = false;
        purchaseExpected = 0;
        overlaySeen = tenAwarded = false;
        rollsCounted = 0;
        solvedSeen = false;
        solvedAnswer.clear();
        leftScenes.clear();
    }

    // The session ends as `quit` ends it (the screens leave, so what they owe is credited, then the
    // store is committed): the committed file holds the game's coins and index, and the next start
    // resumes there.
    void quitAndRelaunch() {
        note("quit");
        ++quits;
        // The end of the session is the binary's own, not an input: a run of recordable events
        // relaunches without it.
        if (recordableOnly) return relaunch();
        notRecordable("a quit");
        disk.setSpaceLeft(-1);
        disk.setReadOnly(false);
        diskFailing = false;
        eng::Director::getInstance()->end();
        store().flush();
        checkFrame();
        if (!failure.empty()) return;
        checkCommitted();
        if (failure.empty()) relaunch();
    }

    static void readCommitted(const std::string& path, long long& coins, long long& pos) {
        sqlite3* db = nullptr;
        std::map<std::string, long long> values;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_exec(
                db, "SELECT key, value FROM kv WHERE key IN ('coins', 'pos')",
                [](void* out, int, char** cols, char**) {
                    (*static_cast<std::map<std::string, long long>*>(out))[cols[0]] =
                        cols[1] ? std::atoll(cols[1]) : -1;
                    return 0;
                },
                &values, nullptr);
        }
        sqlite3_close(db);
        coins = values.count("coins") ? values["coins"] : -1;
        pos = values.count("pos") ? values["pos"] : -1;
    }

    void checkCommitted() {
        long long coins = -1, pos = -1;
        readCommitted(store().path(), coins, pos);
        std::map<std::string, long long> values{{"coins", coins}, {"pos", pos}};
        ZGame* game = ZGame::getInstance();
        if (values["coins"] != game->getCoins() || values["pos"] != game->getIndex())
            fail("the committed store holds " + std::to_string(values["coins"]) + " coins at pos " +
                 std::to_string(values["pos"]) + ", the game " + std::to_string(game->getCoins()) + " at " +
                 std::to_string(game->getIndex()));
    }
};

TEST_F(Monkey, RandomPlayKeepsEveryInvariant) {
    run();
    EXPECT_TRUE(failure.empty()) << failure;
    std::string screens;
    for (const auto& [name, n] : screenEvents) screens += " " + name + " " + std::to_string(n);
    std::printf("monkey events by screen:%s\n", screens.c_str());
    std::printf(
        "monkey seed %u: %ld events, %llu frames, puzzle index %d, %d coins, %d failed disk writes, %d left "
        "screens, %d relaunches (%d by quit), %d consent prompts over the overlay (%d answered), %d daily "
        "rewards\n",
        seed, eventIndex + 1, static_cast<unsigned long long>(framesRun), ZGame::getInstance()->getIndex(),
        ZGame::getInstance()->getCoins(), disk.failures(), leftChecked, relaunches, quits,
        consentsOverOverlay, consentsAnswered, dailyClaims);
}

// The runs below play a few thousand events of a fixed seed; they show the road of a failure, not the
// game's invariants over a long run.
class RecordedMonkey : public Monkey {
protected:
    RecordedMonkey() {
        seed = 20261225;
        events = 1500;
        rng.seed(seed);
    }

    static Recording readRecording(const std::string& path) {
        Recording rec;
        std::ifstream in(path, std::ios::binary);
        std::string error;
        EXPECT_TRUE(Recording::parse(in, rec, error)) << error;
        return rec;
    }
};

// A run of recordable events, recorded from its last launch, replays through the real binary to the
// same end state: nothing the monkey does in it escapes the recording.
class RecordableMonkey : public RecordedMonkey {
protected:
    RecordableMonkey() {
        seed = 6;
        rng.seed(seed);
        recordableOnly = true;
        keepEveryRecording = true;
    }
};

// A run of recordable events replays through the real binary to the same end state from each of its
// launches: nothing the monkey does in it escapes the recording, and nothing a launch inherits from
// the launches before it in the same process does either.
TEST_F(RecordableMonkey, EveryLaunchOfARunOfRecordableEventsReplaysToTheSameEndState) {
    run();
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(recorder);
    recorder->finish();
    std::size_t events = 0, replayed = 0;
    for (const std::string& path : segments) {
        const Recording rec = readRecording(path);
        if (rec.events.empty()) continue;
        events += rec.events.size();
        ++replayed;
        recordPath = path;
        replayThroughBinary();
        EXPECT_EQ(replayExit, 0) << path << ": " << replayAnswer;
        EXPECT_EQ(replayAnswer.rfind("{\"ok\":true", 0), 0u) << path << ": " << replayAnswer;
    }
    std::printf("%zu recordings of %zu launches replayed, %zu recorded events\n", replayed, segments.size(),
                events);
    EXPECT_GE(replayed, 3u);
    EXPECT_GT(events, 1000u);
}

// A fault planted in the game the monkey plays (a video on the puzzle screen also takes 15 coins) is
// found, the run since the last launch (played again without the events a recording cannot hold) is
// recorded up to the failure, and the real binary, which has no such fault, replays every input, call
// and callback of it to the failure's frame and differs there by the same 15 coins.
TEST_F(RecordedMonkey, APlantedFaultIsRecordedAndItsReplayFailsTheSameWay) {
    plantedFault = true;
    run();
    ASSERT_NE(failure.find("a charge of 15 coins that no coin-paid hint asked for"), std::string::npos)
        << failure;
    EXPECT_EQ(failureWhat.rfind("a charge of 15 coins that no coin-paid hint asked for", 0), 0u) << failure;
    ASSERT_NE(failure.find("recording (from the launch at event"), std::string::npos) << failure;
    const Recording rec = readRecording(recordPath);
    int recorded = -1;
    for (const auto& e : rec.endStore)
        if (e.key == "coins") recorded = e.value.asInt();
    EXPECT_EQ(recorded, ZGame::getInstance()->getCoins());
    EXPECT_EQ(replayExit, 1) << failure;
    EXPECT_EQ(replayAnswer, "{\"ok\":false,\"difference\":\"frame " + std::to_string(rec.endFrame) +
                                ": store key 'coins' is " + std::to_string(recorded) + " in the recording, " +
                                std::to_string(recorded + 15) + " in the replay\"}")
        << failure;
    // The report is shown once, so its form can be read, but marked line by line as the planted fault's:
    // it names an exit code and a recording as a real failure's would, and the recording goes with the
    // test's directory.
    std::printf(
        "monkey: the planted fault was found, recorded and replayed, as expected (not a failure); "
        "its report, as a real failure would print it:\n");
    std::istringstream lines(failure);
    for (std::string line; std::getline(lines, line);) std::printf("  expected | %s\n", line.c_str());
    std::printf("monkey: the planted fault's recording is removed with the test's directory\n");
    failure.clear();
}

}  // namespace
