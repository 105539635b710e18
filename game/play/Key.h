#pragma once
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

class ZGame;
class ZLabel;

// One letter tile of the puzzle screen. It sits at its home place in the key grid or on an answer slot
// (a sprite whose node name holds the letter placed on it). Class-wide counters tell when the last flight
// has landed on the last free slot; the key landing then sends "EVENT_CHECK_KEY_STATUS".
//
// Invariants: a slot's name is the letter of the key whose slot points to it, empty when none does; at
// most one key points to a slot; s_NoOfMoved is the number of keys with a slot.
class Key : public eng::Sprite {
public:
    static constexpr const char* kFrame = "key-white.png";
    static constexpr float kFlightTime = 0.2f;
    static constexpr float kLetterSize = 46;
    static constexpr eng::Color3B kLetterColor{91, 91, 91};
    static constexpr eng::Color3B kWrongColor{255, 0, 0};
    static constexpr float kWrongFlashTime = 0.25f;
    static constexpr int kBaseZOrder = 100;

    // A key at `position` (board coordinates) with an empty letter; null if its frame is missing.
    static Key* createKey(const eng::Vec2& position);

    void initLabel();
    void setLetter(const std::string& letter);
    std::string getLetter() const;
    ZLabel* getLabel() const { return label; }

    bool isMoved() const { return slot != nullptr; }
    eng::Sprite* getSlot() const { return slot; }
    const eng::Vec2& getHomePosition() const { return homePosition; }

    // Flies to `target` in 0.2 s and claims it; false, with no effect, if the key already has a slot.
    bool moveTo(eng::Sprite* target);
    // Frees the slot and goes home (flying in 0.2 s, or at once, abandoning a flight still on its way);
    // nothing if the key has no slot.
    void resetPosition(bool animated);
    // Flashes the letter red for 0.25 s; the key stays where it is.
    void animateWrong();

    // A new answer of `n` letters, set up while no key sits on a slot.
    static void setNoOfLetters(int n);

    std::string getDescription() const override { return "Key"; }
    // A key whose flight is stopped before it lands (its screen torn down) no longer counts as moving,
    // or no later answer could ever be checked; nor, on a slot, as moved.
    void cleanup() override;

    static ZGame* s_Game;
    static int s_NoOfLetters;
    static int s_NoOfMoved;
    static int s_NoOfMoving;
    static int s_LocalZOrder;

protected:
    Key() = default;
    ~Key() override;

private:
    void landed();
    void abandonFlights();

    ZLabel* label = nullptr;  // a child of the key
    eng::Vec2 homePosition;
    eng::Sprite* slot = nullptr;  // not owned: the screen's slot list owns the slots
    int flightsInTheAir = 0;      // this key's share of s_NoOfMoving
};
