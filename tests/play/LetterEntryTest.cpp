// Letter entry and the answer check on the real screen.
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "tests/play/PlayFixture.h"

namespace {
// Taps letters onto the slots of the real screen and checks when the answer is tested and what
// comes of it. A tapped key takes the first free slot at once and then flies there; the check
// waits until the row is full and no key is in the air. A right answer opens the overlay, a wrong
// one turns the placed keys red for a moment and leaves them where they are. Key counts placed and
// flying keys in counters shared by the whole class, so taking a key back, resetting it or tearing
// down the screen must keep them right.
const eng::Color3B kGrey{91, 91, 91};
// A placed key's label has this colour for 0.25 s after a wrong answer and then goes back to grey.
const eng::Color3B kRed{255, 0, 0};

// A slot's name holds the letter placed on it and is empty when it is free, so GA_M means that the
// third slot is open.
std::string typed(const GameScene& s) {
    std::string out;
    for (const auto& slot : s.getSlots()) out += slot->getName().empty() ? "_" : slot->getName();
    return out;
}
}  // namespace

class LetterEntry : public PlayFixture {
protected:
    // Events are watched from here on, so checks() starts at 0 for the test, and the calls and
    // sounds of opening the screen are dropped.
    void SetUp() override {
        PlayFixture::SetUp();
        s = openPuzzle(0);  // GAME
        ASSERT_TRUE(s);
        ASSERT_EQ(s->getAnswer(), "GAME");
        watchEvents();
        host().takeCalls();
        takeSounds();
    }
    GameScene* s = nullptr;
};

TEST_F(LetterEntry, RightAnswerChecksOnceAndCompletes) {
    ASSERT_TRUE(typeLetters("GAM"));
    // One haptic call for each of the three letters placed.
    EXPECT_EQ(callArgs("hapticFeedback").size(), 3u);
    ASSERT_TRUE(typeLetters("E"));
    EXPECT_EQ(typed(*s), "GAME");
    // The last flight is still in the air: no check yet.
    advance(Key::kFlightTime - 2.0 / 60);
    EXPECT_EQ(checks(), 0);
    EXPECT_EQ(s->getCompletionOverlay(), nullptr);
    // These two frames complete the flight time begun above, so the check is tied to the landing
    // and not to the tap.
    advance(2.0 / 60);
    EXPECT_EQ(checks(), 1);
    EXPECT_TRUE(s->getCompletionOverlay());
    EXPECT_EQ(callArgs("trackEvent").front(), (std::vector<std::string>{"Puzzle Complete", ""}));
    // The keys stay on their slots, and a full row at rest must not be checked again.
    advance(1);
    EXPECT_EQ(checks(), 1);
}

TEST_F(LetterEntry, WrongAnswerFlashesRedAndKeysStay) {
    // The right letters in the wrong order: the check compares the word, not just the set of
    // letters.
    ASSERT_TRUE(typeLetters("GAEM"));
    advance(Key::kFlightTime);
    EXPECT_EQ(checks(), 1);
    EXPECT_EQ(s->getCompletionOverlay(), nullptr);
    std::vector<Key*> placed;
    for (const auto& key : s->getKeys()) {
        if (key->isMoved()) placed.push_back(key);
    }
    ASSERT_EQ(placed.size(), 4u);
    for (Key* key : placed) EXPECT_EQ(key->getLabel()->getColor(), kRed);
    const auto sounds = takeSounds();
    EXPECT_EQ(sounds.back(), "sounds/Incorrect.mp3");
    EXPECT_EQ(callArgs("hapticFeedback").back(), std::vector<std::string>{"2"});

    // One frame short of the 0.25 s flash the keys are still red; the next frame turns them grey.
    advance(0.25 - 1.0 / 60);
    for (Key* key : placed) EXPECT_EQ(key->getLabel()->getColor(), kRed);
    advance(1.0 / 60);
    for (Key* key : placed) {
        EXPECT_EQ(key->getLabel()->getColor(), kGrey);
        EXPECT_TRUE(key->isMoved());
        EXPECT_EQ(key->getPosition(), key->getSlot()->getPosition());
    }

    // Taking E back frees the third slot; the next key goes there.
    Key* e = nullptr;
    for (Key* key : placed) {
        if (key->getLetter() == "E") e = key;
    }
    ASSERT_TRUE(e);
    ASSERT_TRUE(tapNode(e));
    EXPECT_FALSE(e->isMoved());
    // GAEM without its E leaves a gap in the third slot; M does not move up to close it.
    EXPECT_EQ(typed(*s), "GA_M");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Letter_Remove.mp3"});
    advance(Key::kFlightTime);
    EXPECT_EQ(e->getPosition(), e->getHomePosition());
    // Taking a key back empties a slot, so its landing at home causes no check.
    EXPECT_EQ(checks(), 1);

    Key* other = nullptr;
    for (const auto& key : s->getKeys()) {
        // Leaves out E, so a different key has to fill the gap. Any free key will do, and the last
        // one found is used.
        if (!key->isMoved() && key.get() != e) other = key;
    }
    ASSERT_TRUE(other);
    ASSERT_TRUE(tapNode(other));
    EXPECT_EQ(other->getSlot(), s->getSlots()[2].get());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Letter_Add.mp3"});
    advance(Key::kFlightTime);
    // The row is full again, so a second check runs even though the answer is still wrong.
    EXPECT_EQ(checks(), 2);
    // Drops the sounds of that second wrong answer, which would otherwise spoil the silence
    // expected below.
    takeSounds();

    // Every slot is taken: a further key stays at home, silently.
    ASSERT_TRUE(tapNode(e));
    EXPECT_FALSE(e->isMoved());
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(LetterEntry, TwoFlightsLandingAtOnceSendOneCheck) {
    ASSERT_TRUE(typeLetters("GA"));
    // Lets G and A land first, so that just the two flights under test are in the air.
    advance(Key::kFlightTime);
    Key* m = freeKey('M');
    Key* e = freeKey('E');
    ASSERT_TRUE(m && e);
    // Both taps end in the same frame, so both flights land in the same frame.
    for (Key* key : {m, e}) {
        const eng::Rect box = worldBox(key);
        // Sends the touches directly, without a frame between the two keys. Each landing finds the
        // row full, yet only the one that leaves no key in the air may send the check.
        touchDown({box.getMidX(), box.getMidY()});
        touchUp({box.getMidX(), box.getMidY()});
    }
    EXPECT_TRUE(m->isMoved() && e->isMoved());
    advance(Key::kFlightTime);
    EXPECT_EQ(checks(), 1);
    EXPECT_TRUE(s->getCompletionOverlay());
}

TEST_F(LetterEntry, KeyTakenBackWhileTheLastFlightIsInTheAirSendsNoCheck) {
    ASSERT_TRUE(typeLetters("GAM"));
    advance(Key::kFlightTime);
    ASSERT_TRUE(typeLetters("E"));
    advance(0.1);
    // Just a starting value; the loop replaces it with the key that holds the first slot.
    Key* g = s->getKeys()[0];
    for (const auto& key : s->getKeys()) {
        if (key->getSlot() == s->getSlots()[0].get()) g = key;
    }
    ASSERT_TRUE(tapNode(g));
    // Long enough for E to land and G to get home. E was the fourth letter, but the row has a gap
    // when it lands, so no check follows.
    advance(0.5);
    EXPECT_EQ(checks(), 0);
    EXPECT_EQ(typed(*s), "_AME");
    // Filling the row again checks again.
    ASSERT_TRUE(tapNode(g));
    advance(Key::kFlightTime);
    EXPECT_EQ(checks(), 1);
    EXPECT_TRUE(s->getCompletionOverlay());
}

// Keys on the slots, or on their way there, can lie over keys still at home (a long second row of slots
// comes down over the keyboard's top row; a flight crosses it); a tap on a key at home takes that key,
// never the placed one in front of it, which the screen's order of keys would find first.
TEST_F(LetterEntry, ATapOnAKeyAtHomeTakesItEvenUnderAPlacedKey) {
    const auto world = [](const Key* k, eng::Vec2 local) {
        return k->getParent()->convertToWorldSpace(local);
    };
    // The keys are shuffled anew at every opening: boards are tried until a placed key lies over a key
    // at home that comes later in the screen's order, while the word is typed one tap a frame.
    for (int board = 0; board < 40; ++board) {
        s = openPuzzle(9);  // MAGNIFYING GLASS
        ASSERT_EQ(s->getAnswer(), "MAGNIFYINGGLASS");
        const auto& keys = s->getKeys();
        for (char letter : std::string("MAGNIFYINGGLAS")) {
            ASSERT_TRUE(typeLetters(std::string(1, letter)));
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (!keys[i]->isMoved()) continue;
                for (std::size_t j = i + 1; j < keys.size(); ++j) {
                    Key* k = keys[j];
                    if (k->isMoved() || !keys[i]->getBoundingBox().containsPoint(k->getHomePosition()))
                        continue;
                    tap(world(k, k->getHomePosition()));
                    EXPECT_TRUE(k->isMoved()) << "the tap went to the placed key in front of it";
                    EXPECT_TRUE(keys[i]->isMoved()) << "the placed key was sent home";
                    return;
                }
            }
        }
    }
    GTEST_SKIP() << "no placed key lay over a later key at home on 40 boards";
}

TEST_F(LetterEntry, RepeatedLetterSitsOnSeparateKeys) {
    s = openPuzzle(7);  // HELLO
    ASSERT_TRUE(s);
    int ls = 0;
    for (const auto& key : s->getKeys()) ls += key->getLetter() == "L";
    // At least two and not exactly two, because a spare key may carry an L as well.
    EXPECT_GE(ls, 2);
    ASSERT_TRUE(typeLetters("HELLO"));
    advance(Key::kFlightTime);
    EXPECT_TRUE(s->getCompletionOverlay());
}

TEST_F(LetterEntry, CoinLabelFollowsTheBalance) {
    EXPECT_EQ(s->getCoinLabel()->getString(), "50");
    ZGame::getInstance()->setCoins(135, false);
    // The label starts with the bare number and gets a leading space once the balance changes.
    EXPECT_EQ(s->getCoinLabel()->getString(), " 135");
}

TEST_F(LetterEntry, KeySentHomeAtOnceMidFlightStaysHome) {
    ASSERT_TRUE(typeLetters("GAM"));
    // Taken while E is still free, since the test needs this same key after it has been placed.
    Key* e = freeKey('E');
    ASSERT_TRUE(typeLetters("E"));
    advance(0.1);
    // False puts the key home immediately, without a flight back.
    e->resetPosition(false);  // as the quick-solve hint clears the board
    EXPECT_EQ(e->getPosition(), e->getHomePosition());
    // Gives the broken-off flight time to go on; if it were still running, it would pull the key
    // away from home again.
    advance(0.3);
    EXPECT_EQ(e->getPosition(), e->getHomePosition());
    EXPECT_EQ(Key::s_NoOfMoving, 0);
    // G, A and M remain counted, and E has left both counters. A leftover flight in the count
    // would hold back the check expected below.
    EXPECT_EQ(Key::s_NoOfMoved, 3);
    EXPECT_EQ(checks(), 0);
    ASSERT_TRUE(tapNode(e));
    advance(Key::kFlightTime);
    EXPECT_EQ(checks(), 1);
    EXPECT_TRUE(s->getCompletionOverlay());
}

// The counters are class-wide: a screen torn down with keys on slots and in the air hands none of them
// to the next screen, which may set up no puzzle at all (the catalogue done).
TEST_F(LetterEntry, ATornDownScreenLeavesNoKeyCounted) {
    ASSERT_TRUE(typeLetters("GAM"));
    advance(Key::kFlightTime);
    ASSERT_TRUE(typeLetters("E"));
    // A key counts as moved from the tap on, not from its landing: all four are moved while only E
    // is in the air.
    ASSERT_EQ(Key::s_NoOfMoved, 4);
    ASSERT_EQ(Key::s_NoOfMoving, 1);
    // Replacing the scene takes the puzzle screen down, so from here on the test reads the static
    // counters and leaves s alone.
    runScene(eng::Scene::create());
    EXPECT_EQ(Key::s_NoOfMoved, 0);
    EXPECT_EQ(Key::s_NoOfMoving, 0);
}
