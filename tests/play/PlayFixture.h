#pragma once
// A headless game on the real puzzle screen, with a small catalogue of chosen words layered before the
// built assets (their pictures come from the built catalogue's folders).
#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "tests/support/GameFixture.h"

class GameScene;
class Key;

class PlayFixture : public GameFixture {
public:
    // The words of the fixture catalogue, by index.
    static const std::vector<std::string>& fixtureWords();
    // The picture folder of puzzle k in the built catalogue ("" when it is not built).
    static std::string builtImageFolder(int k);

protected:
    // Starts every test with empty picture and sheet caches, so what a test finds cached is its own.
    void SetUp() override;
    Options options() const override;
    // Whether the fixture catalogue is layered in (the real catalogue otherwise).
    virtual bool useFixtureCatalogue() const { return true; }

    // The puzzle screen that runs now, or null.
    GameScene* screen() const;
    // Sets the index and runs a new puzzle screen on it.
    GameScene* openPuzzle(int index);
    // A key at home, visible, with that letter; null if none.
    Key* freeKey(char letter) const;
    // Taps a free key for each letter in turn (one frame each); false if a letter has no free key.
    bool typeLetters(const std::string& letters);
    // Types the answer and lets the last flight land.
    void solve();
    // Lets the picture loads finish and be delivered.
    void finishPictureLoads();
    // Counts "EVENT_CHECK_KEY_STATUS" on the channel from now on (a listener on a probe node of the screen).
    void watchChecks();
    int checks() const { return m_checks; }
    // The host calls of one method recorded so far, as texts of their arguments.
    std::vector<std::vector<std::string>> callArgs(const std::string& method) const;

private:
    static std::string fixtureRoot();
    int m_checks = 0;
};
