// The three hints on the real puzzle screen, driven by their channel events as the dialogs and the
// video callback send them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/core/ZGame.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/PlayLinks.h"
#include "tests/hints/HintsFixture.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;

// GAME with every answer letter on one key and fillers that the answer does not use.
constexpr const char* kGameKeys = "GAMEXXXXXXXXXXXXXXXX";

class HintsTest : public HintsFixture {
protected:
    // Sends the hint's event and lets its 0.5 s wait and any flight finish.
    void hint(const std::string& event) {
        send(event);
        advance(0.5 + Key::kFlightTime);
    }
    int hintReports() const {
        int n = 0;
        for (const auto& c : callArgs("trackEvent")) n += c.at(0) == "Hint Used" ? 1 : 0;
        return n;
    }
};

// The price check, and the coins taken, at both sides of each price; a video pays at any balance.
TEST_F(HintsTest, PriceBoundaries) {
    struct Case {
        const char* event;
        int coins;
        bool applied;
        int coinsAfter;
    };
    const Case cases[] = {
        {"EVENT_EXPOSE_COINS", 15, true, 0},  {"EVENT_EXPOSE_COINS", 14, false, 14},
        {"EVENT_REMOVE_COINS", 15, true, 0},  {"EVENT_REMOVE_COINS", 14, false, 14},
        {"EVENT_SOLVE_COINS", 30, true, 0},   {"EVENT_SOLVE_COINS", 29, false, 29},
        {"EVENT_EXPOSE_VIDEO", 0, true, 0},   {"EVENT_REMOVE_VIDEO", 0, true, 0},
        {"EVENT_SOLVE_COINS", 100, true, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " with " + std::to_string(c.coins));
        storeOpened = 0;
        openPuzzle(kGame, c.coins);
        letterKeys(kGameKeys);
        send(c.event);
        advance(0.45);
        EXPECT_EQ(slotText() + std::to_string(hiddenKeys()), "____0") << "applied before its 0.5 s";
        advance(0.1);
        const bool changed = slotText() != "____" || hiddenKeys() > 0;
        EXPECT_EQ(changed, c.applied);
        EXPECT_EQ(coins(), c.coinsAfter);
        EXPECT_EQ(storeOpened, c.applied ? 0 : 1);
        EXPECT_EQ(screen()->isHintUsed(), c.applied);
        EXPECT_EQ(callArgs("hapticFeedback"), c.applied ? Calls{{"2"}} : Calls{});
        advance(1.0);
        EXPECT_EQ(hintReports(), c.applied ? 1 : 0);
    }
}

TEST_F(HintsTest, ExposeWithOneEmptySlotAlwaysFillsItAndTakesTheLaterKeyOfTheLetter) {
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        openPuzzle(kGame, 50);
        letterKeys("GAMEXXXXXEXXXXXXXXXX");  // two keys carry E: 3 and 9
        ASSERT_TRUE(typeLetters("GAM"));
        advance(Key::kFlightTime);
        takeSounds();
        hint("EVENT_EXPOSE_COINS");
        EXPECT_EQ(key(9)->getSlot(), screen()->getSlots()[3].get());
        EXPECT_FALSE(key(3)->isMoved());
        EXPECT_EQ(coins(), 35);
        const auto sounds = takeSounds();
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.front(), "sounds/Power_ExposeLetter.mp3");
        EXPECT_NE(screen()->getCompletionOverlay(), nullptr) << "the exposed last letter solves the puzzle";
    }
}

TEST_F(HintsTest, ExposePlacesTheRightLetterOnTheDrawnEmptySlot) {
    openPuzzle(kGame, 50);
    letterKeys(kGameKeys);
    for (int n = 1; n <= 3; ++n) {
        hint("EVENT_EXPOSE_COINS");
        int right = 0;
        for (std::size_t i = 0; i < 4; ++i) right += slotText()[i] == std::string("GAME")[i] ? 1 : 0;
        EXPECT_EQ(right, n);
        EXPECT_EQ(coins(), 50 - 15 * n);
    }
}

// The letter of the drawn slot sits on no free key (it is placed elsewhere): nothing moves or is charged.
TEST_F(HintsTest, ExposeWithoutAFreeKeyOfTheLetterDoesNothing) {
    openPuzzle(kGame, 50);
    letterKeys(kGameKeys);
    ASSERT_TRUE(typeLetters("EMA"));  // E, M, A on slots 0..2; the free slot 3 wants E
    advance(Key::kFlightTime);
    hint("EVENT_EXPOSE_COINS");
    EXPECT_EQ(slotText(), "EMA_");
    EXPECT_EQ(coins(), 50);
    EXPECT_FALSE(screen()->isHintUsed());
    advance(1.0);
    EXPECT_EQ(hintReports(), 0);
}

// Every slot filled with a wrong answer: one wrong slot gets its right letter; a letter taken from
// another wrong slot leaves that slot free.
TEST_F(HintsTest, ExposeOverAFullWrongRowPutsOneRightLetterAndCharges) {
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        openPuzzle(kGame, 50);
        letterKeys(kGameKeys);
        ASSERT_TRUE(typeLetters("GAEM"));
        advance(Key::kFlightTime);
        hint("EVENT_EXPOSE_COINS");
        const std::string text = slotText();
        EXPECT_TRUE(text == "GAM_" || text == "GA_E") << text;
        EXPECT_EQ(coins(), 35);
        EXPECT_TRUE(screen()->isHintUsed());
        EXPECT_EQ(Key::s_NoOfMoved, 3);
        // The player finishes by hand.
        ASSERT_TRUE(typeLetters(text == "GAM_" ? "E" : "M"));
        advance(Key::kFlightTime);
        EXPECT_NE(screen()->getCompletionOverlay(), nullptr);
    }
}

TEST_F(HintsTest, ExposeOverAFullRowWithAFreeKeyOfTheLetterKeepsTheOtherSlots) {
    openPuzzle(kGame, 50);
    letterKeys("GAMEXXXXXXXXXXXXXXXM");  // a second M, free
    ASSERT_TRUE(typeLetters("GAEX"));
    advance(Key::kFlightTime);
    for (int n = 0; n < 2; ++n) hint("EVENT_EXPOSE_COINS");
    // Two rounds: slots 2 and 3 both wrong at first; each round fixes one without freeing another
    // (E comes from slot 2 only when slot 3 is drawn first).
    EXPECT_EQ(coins(), 20);
    const std::string text = slotText();
    EXPECT_EQ(text.substr(0, 2), "GA");
    EXPECT_TRUE(text == "GAME" || text == "GAM_" || text == "GA_E") << text;
}

TEST_F(HintsTest, ExposeWhileEveryLetterIsRightChargesNothing) {
    openPuzzle(kGame, 50);
    letterKeys(kGameKeys);
    ASSERT_TRUE(typeLetters("GAME"));  // still flying: the check has not run
    screen()->expose(true);
    EXPECT_EQ(coins(), 50);
    EXPECT_FALSE(screen()->isHintUsed());
}

TEST_F(HintsTest, QuickSolveOverAPartlyWrongRowWithARepeatedLetter) {
    openPuzzle(kHello, 50);
    letterKeys("LOHXLEXXXXXXXXXXXXXX");  // L on keys 0 and 4
    ASSERT_TRUE(typeLetters("HO"));      // H right, O wrong on slot 1
    advance(Key::kFlightTime);
    takeSounds();
    clearCalls();
    send("EVENT_SOLVE_COINS");
    advance(0.5);
    EXPECT_EQ(slotText(), "HELLO");
    const auto& slots = screen()->getSlots();
    EXPECT_EQ(key(0)->getSlot(), slots[2].get());  // the earlier L fills the earlier slot
    EXPECT_EQ(key(4)->getSlot(), slots[3].get());
    EXPECT_EQ(key(1)->getSlot(), slots[4].get());
    EXPECT_EQ(coins(), 20);
    EXPECT_EQ(callArgs("hapticFeedback"), Calls{{"2"}});
    for (const auto& s : takeSounds())
        EXPECT_EQ(s.find("Power_"), std::string::npos) << s;  // quick solve has no sound
    advance(Key::kFlightTime);
    EXPECT_NE(screen()->getCompletionOverlay(), nullptr);
    EXPECT_EQ(takeSounds().back(), "sounds/Correct.mp3");  // the completion sound of a hinted puzzle
}

TEST_F(HintsTest, RemoveHidesOnlyFreeKeysOutsideTheAnswerAndASecondRemoveChargesNothing) {
    openPuzzle(kGame, 50);
    letterKeys("GAMEXYZXYZXYZXYZXYZG");
    ASSERT_TRUE(typeLetters("X"));  // a wrong letter on slot 0 is never touched
    advance(Key::kFlightTime);
    takeSounds();
    hint("EVENT_REMOVE_COINS");
    EXPECT_EQ(hiddenKeys(), 14);
    EXPECT_TRUE(key(4)->isVisible());   // the placed X
    EXPECT_TRUE(key(19)->isVisible());  // a second G: the answer uses G
    EXPECT_EQ(coins(), 35);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Power_RemoveLetters.mp3"});

    clearCalls();
    hint("EVENT_REMOVE_COINS");
    EXPECT_EQ(hiddenKeys(), 14);
    EXPECT_EQ(coins(), 35);
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_TRUE(callArgs("hapticFeedback").empty());
}

TEST_F(HintsTest, TwoRequestsOfOneHintWithinHalfASecondApplyIt) {
    openPuzzle(kGame, 50);
    letterKeys(kGameKeys);
    send("EVENT_EXPOSE_COINS");
    advance(0.3);
    send("EVENT_EXPOSE_VIDEO");  // the same key: only the wait starts again, the first request stays
    advance(0.45);
    EXPECT_EQ(slotText(), "____");
    advance(0.1 + Key::kFlightTime);
    const std::string text = slotText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '_'), 3);
    EXPECT_EQ(coins(), 35);  // the first request: paid with coins
}

TEST_F(HintsTest, TwoHintsWithinOneSecondReportOnlyTheFirst) {
    openPuzzle(kGame, 50);
    letterKeys(kGameKeys);
    send("EVENT_EXPOSE_COINS");
    advance(0.8);  // exposed at 0.5 s
    send("EVENT_REMOVE_COINS");
    advance(0.5);  // removed at 1.3 s, 0.8 s after the expose
    EXPECT_EQ(hiddenKeys(), 16);
    advance(0.9);
    EXPECT_EQ(hintReports(), 0) << "the report waits a second after the last hint";
    advance(0.2);
    EXPECT_EQ(callArgs("trackEvent"),
              (Calls{{"Achievement", "{\"Index\": 4}"}, {"Hint Used", "{\"Hint\": \"Expose\"}"}}));
    EXPECT_EQ(callArgs("completeAchievement"), Calls{{"3"}});
    EXPECT_EQ(callArgs("trackEventKochava"), Calls{{"Hint Used"}});
    EXPECT_EQ(callArgs("trackFirebaseEvent"), Calls{{"hint_used"}});

    // A hint more than a second after the last one reports again.
    clearCalls();
    ZGame::getInstance()->setCoins(30, false);
    send("EVENT_SOLVE_COINS");
    advance(0.5 + 1.0 + 0.1);
    EXPECT_EQ(callArgs("completeAchievement"), Calls{{"5"}});
    EXPECT_EQ(hintReports(), 1);
}

TEST_F(HintsTest, AHintEndsTheRunOfPuzzlesSolvedWithoutHints) {
    openPuzzle(kGame, 50);
    letterKeys(kGameKeys);
    GameScene::s_NoOfSolvedInARowWithoutHints = 4;
    hint("EVENT_REMOVE_VIDEO");
    EXPECT_EQ(GameScene::s_NoOfSolvedInARowWithoutHints, 0);
    EXPECT_TRUE(screen()->isHintUsed());
}

// Bought just before the last letter landed: the hint comes due over the completion overlay.
TEST_F(HintsTest, AHintDueAfterThePuzzleIsSolvedChargesNothing) {
    openPuzzle(kGame, 50);
    letterKeys(kGameKeys);
    send("EVENT_SOLVE_COINS");
    ASSERT_TRUE(typeLetters("GAME"));
    advance(Key::kFlightTime);
    ASSERT_NE(screen()->getCompletionOverlay(), nullptr);
    advance(0.5);
    EXPECT_EQ(coins(), 50);
    EXPECT_FALSE(screen()->isHintUsed());
    EXPECT_TRUE(logged("after the puzzle was solved"));
}

// With no puzzle on the board, or one whose word the board cannot hold (it cannot be finished), no
// hint applies, however it is paid: nothing is charged, counted as used, reported or achieved, and the
// run of puzzles solved without hints goes on.
TEST_F(HintsTest, NoPuzzleOnTheBoardTakesNoHint) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(dataDir()).parent_path().parent_path();
    const auto catalogue = [&](const char* name, const std::string& text) {
        fs::create_directories(root / name);
        std::ofstream(root / name / "levels.json") << text;
        return (root / name).string();
    };
    const std::string damaged = catalogue("damaged", R"([{"w":"GAME","i":"no)");
    std::string all = "[";
    for (int i = 0; i < 1600; ++i) all += std::string(i ? "," : "") + R"({"w":"GAME","i":"none"})";
    const std::string full = catalogue("full", all + "]");

    struct Case {
        const char* what;
        std::string assets;
        int index;
        bool solveTheLast;  // solve the puzzle and continue, leaving the board after the last puzzle
        std::string logged;
    };
    // The board is kept after the last puzzle (no closing screen linked) so the hints' own guard is what
    // is tested; with the closing screen the board goes at once.
    struct KeepBoard {
        PlayLinks::SceneFactory saved = PlayLinks::get().gameCompletedScene;
        KeepBoard() { PlayLinks::get().gameCompletedScene = nullptr; }
        ~KeepBoard() { PlayLinks::get().gameCompletedScene = saved; }
    } keepBoard;
    const Case cases[] = {
        {"no catalogue", damaged, 0, false, "no puzzle on the board"},
        {"every puzzle solved", full, 1600, false, "no puzzle on the board"},
        {"after solving the last puzzle", full, 1599, true, "no puzzle on the board"},
        {"a word of 40 letters", catalogue("long", R"([{"w":")" + std::string(40, 'A') + R"(","i":"none"}])"),
         0, false, "puzzle 1 (\"" + std::string(40, 'A') + "\"), which the board cannot hold (40 letters"},
        {"more letters than keys", catalogue("keys", R"([{"w":"ABCDEFGHIJ KLMNOPQRSTU","i":"none"}])"), 0,
         false, "which the board cannot hold (21 letters, more than the 20 keys)"},
        {"a row wider than the board", catalogue("row", R"([{"w":"ABCDEFGHIJK","i":"none"}])"), 0, false,
         "which the board cannot hold (a row of 11 places"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        o.assetRootsBefore = {c.assets};
        launch(o);
        openPuzzle(c.index, 100);
        if (c.solveTheLast) {
            letterKeys(kGameKeys);
            ASSERT_TRUE(typeLetters("GAME"));
            advance(Key::kFlightTime + 0.1);
            ASSERT_NE(screen()->getCompletionOverlay(), nullptr);
            screen()->next();
            advance(1);
            ASSERT_EQ(ZGame::getInstance()->getIndex(), 1600);
        }
        const int before = coins();
        for (const char* event : {"EVENT_EXPOSE_COINS", "EVENT_EXPOSE_VIDEO", "EVENT_REMOVE_COINS",
                                  "EVENT_REMOVE_VIDEO", "EVENT_SOLVE_COINS"}) {
            SCOPED_TRACE(event);
            GameScene::s_NoOfSolvedInARowWithoutHints = 4;
            storeOpened = 0;
            clearCalls();
            send(event);
            advance(0.5 + 1.0 + 0.1);
            EXPECT_EQ(coins(), before);
            EXPECT_FALSE(screen()->isHintUsed());
            EXPECT_EQ(GameScene::s_NoOfSolvedInARowWithoutHints, 4);
            EXPECT_EQ(hintReports(), 0);
            EXPECT_EQ(callArgs("completeAchievement"), Calls{});
            EXPECT_EQ(callArgs("hapticFeedback"), Calls{});
            EXPECT_EQ(storeOpened, 0);
        }
        EXPECT_TRUE(logged(c.logged)) << c.logged;
    }
}

}  // namespace
