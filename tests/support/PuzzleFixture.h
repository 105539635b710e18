#pragma once
// The headless game fixture with helpers for the real puzzle screen: the running screen, its keys,
// typing, and the events on its channel. The test folders add their own catalogues and helpers.
#include <string>
#include <vector>

#include "tests/support/GameFixture.h"

class GameScene;
class Key;

class PuzzleFixture : public GameFixture {
protected:
    // The puzzle screen that runs now, or null.
    GameScene* screen() const;
    // A key at home, visible, with that letter, the first in key order; null if none.
    Key* freeKey(char letter) const;
    // Taps a free key for each letter in turn (one frame each); false if a letter has no free key.
    bool typeLetters(const std::string& letters);
    // Records the events of the running screen's channel into `events` from now on, emptied first (a
    // listener on a probe node of the screen, so it goes with the screen).
    void watchEvents();
    std::vector<std::string> events;
    // The sorted keys of the puzzle pictures ("images/...") in the texture cache.
    static std::vector<std::string> cachedPictures();
};
