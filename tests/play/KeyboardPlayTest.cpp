// The puzzle screen played from the keyboard: keys reach it through the engine's keyboard events, as a
// window or the automation sends them.
#include <algorithm>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/core/ZGame.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/PlayLinks.h"
#include "tests/play/PlayFixture.h"

namespace {

// Writes one mark per slot from left to right, the placed letter or "_" for an empty slot, so a
// gap shows as in "G_ME".
std::string typed(const GameScene& s) {
    std::string out;
    for (const auto& slot : s.getSlots()) out += slot->getName().empty() ? "_" : slot->getName();
    return out;
}

// Sends press and release together with no frame between them, so a whole word can be typed before
// any time passes.
void press(eng::KeyCode code) {
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    d->dispatchKeyPressed(code);
    d->dispatchKeyReleased(code);
}

void typeKeys(const std::string& text) {
    for (char c : text) press(eng::keyCodeForLetter(c));
}

}  // namespace

class KeyboardPlay : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        s = openPuzzle(0);  // GAME
        ASSERT_TRUE(s);
        ASSERT_EQ(s->getAnswer(), "GAME");
        watchEvents();
        takeSounds();
    }
    // The links are global and some tests fill them with lambdas that refer to their own locals,
    // so they go back to their defaults before the next test.
    void TearDown() override {
        PlayLinks::get() = PlayLinks();
        PlayFixture::TearDown();
    }
    // A letter that no key carries, and one a key carries that the answer does not use.
    char letterOnNoKey() const {
        // Relies on freeKey giving null for a letter no free key carries. The result is 0 when
        // there is no such letter, so a caller has to check it before typing it.
        for (char c = 'A'; c <= 'Z'; ++c)
            if (!freeKey(c)) return c;
        return 0;
    }
    char wrongLetterOnAKey() const {
        for (char c = 'A'; c <= 'Z'; ++c)
            if (freeKey(c) && s->getAnswer().find(c) == std::string::npos) return c;
        return 0;
    }
    GameScene* s = nullptr;
};

TEST_F(KeyboardPlay, TypedAnswerPlacesTheLeftmostKeysAndEnterContinues) {
    // Looked up before typing, because once the letter is placed this key no longer counts as
    // free.
    Key* g = freeKey('G');
    typeKeys("game");  // either case
    EXPECT_EQ(typed(*s), "GAME");
    EXPECT_TRUE(g->isMoved()) << "the leftmost free G goes first";
    EXPECT_EQ(takeSounds(), std::vector<std::string>(4, "sounds/Letter_Add.mp3"));
    // The letters are in their slots at once, but the overlay opens only when the last key has
    // finished its flight.
    advance(Key::kFlightTime);
    ASSERT_TRUE(s->getCompletionOverlay());
    // Letters, Backspace and digits do nothing on the overlay; Enter is its continue.
    typeKeys("G");
    press(eng::KeyCode::Backspace);
    press(eng::keyCodeForDigit('1'));
    advance(0.5);
    EXPECT_TRUE(s->getCompletionOverlay());
    EXPECT_EQ(typed(*s), "GAME");
    // An empty dialog host shows that the digit opened no hint dialog behind the overlay.
    EXPECT_EQ(s->getDialogHost()->getChildrenCount(), 0u);
    press(eng::KeyCode::Enter);
    EXPECT_EQ(s->getCompletionOverlay(), nullptr);
    // The delayed advance ran during the half second above, so Enter must not move the index a
    // second time.
    EXPECT_EQ(ZGame::getInstance()->getIndex(), 1);
}

TEST_F(KeyboardPlay, BackspaceTakesBackTheLastPlacedKey) {
    const char wrong = wrongLetterOnAKey();
    ASSERT_TRUE(wrong);
    typeKeys(std::string("GA") + wrong);
    EXPECT_EQ(typed(*s), std::string("GA") + wrong + "_");
    takeSounds();
    press(eng::KeyCode::Backspace);
    EXPECT_EQ(typed(*s), "GA__");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Letter_Remove.mp3"});
    // Taken back from the middle, the next letter fills the gap; Backspace then takes that one, not the
    // rightmost.
    typeKeys("ME");
    // Finds the key standing in the second slot by comparing slot pointers. The row reads GAME at
    // this point, but no flight time has passed, so the overlay is not up and the key can still be
    // taken back.
    Key* a = nullptr;
    for (const auto& key : s->getKeys())
        if (key->getSlot() == s->getSlots()[1].get()) a = key;
    ASSERT_TRUE(a);
    ASSERT_TRUE(tapNode(a));
    typeKeys("A");
    // Backspace follows the order of placing, not the position. The keys went down as G, M, E and
    // then A, so the row goes from GAME back to G_ME, where taking the rightmost would give "GA M"
    // without its E.
    press(eng::KeyCode::Backspace);
    EXPECT_EQ(typed(*s), "G_ME");
    typeKeys("A");
    // Completing the row again after it was broken up must still open the overlay.
    advance(Key::kFlightTime);
    EXPECT_TRUE(s->getCompletionOverlay());
}

TEST_F(KeyboardPlay, KeysWithNothingToDoDoNothing) {
    const char none = letterOnNoKey();
    ASSERT_TRUE(none);
    typeKeys(std::string(1, none));
    press(eng::KeyCode::Backspace);  // nothing placed
    press(eng::KeyCode::Enter);      // no overlay
    press(eng::KeyCode::Space);
    EXPECT_EQ(typed(*s), "____");
    EXPECT_TRUE(takeSounds().empty());
    // A full row takes no more letters.
    const char wrong = wrongLetterOnAKey();
    // GAEM fills all four slots without being the answer, so the puzzle stays open and the fifth
    // letter is refused for want of a slot.
    typeKeys(std::string("GAEM") + wrong);
    EXPECT_EQ(typed(*s), "GAEM");
    // The slots alone would not show a fifth key that left its place without landing, so the moved
    // keys are counted too.
    EXPECT_EQ(
        std::count_if(s->getKeys().begin(), s->getKeys().end(), [](const auto& k) { return k->isMoved(); }),
        4);
}

TEST_F(KeyboardPlay, DigitsOpenTheHintDialogsAndKeysWaitUnderThem) {
    std::vector<std::string> opened;
    // Builds a link that notes its name and returns null, so no dialog opens to block the next
    // digit. The name is captured by value because the parameter is gone once this function
    // returns; the list is captured by reference so that all three links share it.
    auto recording = [&opened](const char* what) {
        return [&opened, what](eng::LayerColor*) -> ZDialog* {
            opened.push_back(what);
            return nullptr;
        };
    };
    PlayLinks::get().exposeDialog = recording("expose");
    PlayLinks::get().removeDialog = recording("remove");
    PlayLinks::get().solveDialog = recording("solve");
    press(eng::keyCodeForDigit('1'));
    press(eng::keyCodeForDigit('2'));
    press(eng::keyCodeForDigit('3'));
    // The digit 4 has no dialog, so the list must end after three entries.
    press(eng::keyCodeForDigit('4'));
    EXPECT_EQ(opened, (std::vector<std::string>{"expose", "remove", "solve"}));

    // The real expose dialog: letters, Backspace, digits and Enter wait under it; Escape closes it.
    PlayLinks::get() = PlayLinks();
    // Placed before the dialog opens, so that G___ afterwards proves two things: the letters added
    // nothing and Backspace took nothing away.
    typeKeys("G");
    press(eng::keyCodeForDigit('1'));
    advance(0.5);
    ASSERT_EQ(s->getDialogHost()->getChildrenCount(), 1u);
    typeKeys("AME");
    press(eng::KeyCode::Backspace);
    press(eng::keyCodeForDigit('2'));
    EXPECT_EQ(typed(*s), "G___");
    // Still one child, so the second digit did not open another dialog on top.
    EXPECT_EQ(s->getDialogHost()->getChildrenCount(), 1u);
    press(eng::KeyCode::Escape);
    advance(0.5);
    EXPECT_EQ(s->getDialogHost()->getChildrenCount(), 0u);
    // Typing resumes at the second slot, with nothing replayed from the keys pressed under the
    // dialog.
    typeKeys("A");
    EXPECT_EQ(typed(*s), "GA__");
}

TEST_F(KeyboardPlay, SideMenuStopsTheKeys) {
    PlayLinks::get().openSideMenu = [](eng::Layer* root) {
        eng::Node* menu = eng::Node::create();
        menu->setTag(PlayLinks::kSideMenuTag);
        root->addChild(menu);
    };
    PlayLinks::get().hideSideMenu = [](eng::Node* menu) { menu->removeFromParent(); };
    // Opens the menu through the link itself. The node's tag on the root layer is what marks the
    // menu as open.
    PlayLinks::get().openSideMenu(static_cast<eng::Layer*>(s->getRootLayer()));
    typeKeys("GA");
    press(eng::keyCodeForDigit('1'));
    EXPECT_EQ(typed(*s), "____");
    // Escape reaches the hideSideMenu link set above, which removes the node, and from then on
    // letters are placed again.
    press(eng::KeyCode::Escape);  // hides the menu
    typeKeys("GA");
    EXPECT_EQ(typed(*s), "GA__");
}
