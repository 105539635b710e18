#pragma once
// The real puzzle screen, headless, on a small catalogue of chosen words, with helpers to lay the keys
// out letter by letter, send channel events and watch which dialogs the base layer opens.
#include <string>
#include <vector>

#include "tests/support/PuzzleFixture.h"

class GameScene;
class Key;
class ZDialog;

class HintsFixture : public PuzzleFixture {
public:
    // The words of the fixture catalogue, by index.
    enum Puzzle { kGame = 0, kHello = 1, kIceCream = 2 };

protected:
    Options options() const override;
    void SetUp() override;
    void TearDown() override;

    // Sets the balance and the index and runs a new puzzle screen on that puzzle.
    GameScene* openPuzzle(int index, int coins);
    // Gives the 20 keys these letters, key 0 first ("." leaves a key as it is).
    void letterKeys(const std::string& letters);
    Key* key(int i) const;
    // The letters on the answer slots, "_" for a free one.
    std::string slotText() const;
    int hiddenKeys() const;
    int coins() const;
    void send(const std::string& event);
    // The dialog on top of the screen's dialog host, or null.
    ZDialog* topDialog() const;
    // Empties the record of host calls, so callArgs sees only what comes after.
    void clearCalls();
    // Lines logged at warning level or above, or info, since the test began.
    const std::vector<std::string>& logLines() const { return m_log; }
    bool logged(const std::string& text) const;

    // How often the coin store was opened (a recording store factory is installed for each test).
    int storeOpened = 0;

private:
    static std::string fixtureRoot();
    std::vector<std::string> m_log;
};
