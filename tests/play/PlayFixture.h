#pragma once
// A headless game on the real puzzle screen, with a small catalogue of chosen words layered before the
// built assets (their pictures come from the built catalogue's folders).
#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "tests/support/PuzzleFixture.h"

class GameScene;
class Key;

class PlayFixture : public PuzzleFixture {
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

    // Sets the index and runs a new puzzle screen on it.
    GameScene* openPuzzle(int index);
    // Types the answer and lets the last flight land.
    void solve();
    // Lets the picture loads finish and be delivered.
    void finishPictureLoads();
    // How many "EVENT_CHECK_KEY_STATUS" reached the channel since watchEvents().
    int checks() const;

private:
    static std::string fixtureRoot();
};
