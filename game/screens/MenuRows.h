#pragma once
#include <cstddef>
#include <string>

#include "engine/base/Geometry.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng
class ZGame;
class ZLabel;

// The menu rows shared by the home screen and the side menu: an icon, a text beside it and an invisible
// hit area over both, and the sound row that always offers the opposite of the current setting.
namespace MenuRows {

constexpr float kTextSize = 32;
constexpr float kRowHeight = 80;
// The rows stand on the light background picture: dark text to be read.
constexpr eng::Color3B kTextColor{91, 91, 91};
constexpr const char* kClickSound = "sounds/Click.mp3";

// Where a row's parts sit along x, in the parent's coordinates.
struct Geometry {
    float iconX;
    float textX;
    float hitX;
    float hitWidth;
};

struct Row {
    eng::Sprite* icon = nullptr;
    ZLabel* label = nullptr;
    eng::Sprite* hitArea = nullptr;  // tagged with the row's tag
};

// Adds icon, text and hit area (in this order) to `parent`, all at height `y`. The hit area carries the
// row's tag and `name` (the automation finds the row by it).
Row add(eng::Node* parent, const Geometry& geometry, const char* iconFrame, const std::string& text, float y,
        int tag, const char* name);

// The sound row's picture and text for the current setting: it offers the opposite.
const char* soundIconFrame(bool soundOn);
const char* soundText(bool soundOn);
// Shows the row for the current setting.
void showSoundSetting(bool soundOn, eng::Sprite* icon, ZLabel* label);
// Switches sound over, shows the row for the new setting, then clicks (heard only when sound is now on).
void toggleSound(ZGame& game, eng::Sprite* icon, ZLabel* label);

// What the rows that both the home screen and the side menu show do when tapped.
enum class Action { Store, DailyRewards, DataSettings, Rate, MoreApps, Sound };
// A screen's row tag and the action it runs.
struct TaggedAction {
    int tag;
    Action action;
};
// Runs `action` (the sound row shows its new setting on `soundIcon` and `soundLabel`).
void run(Action action, ZGame& game, eng::Sprite* soundIcon, ZLabel* soundLabel);

// Runs the action of `tag` among `actions`; false when `tag` is none of them.
template <std::size_t N>
bool runTagged(int tag, const TaggedAction (&actions)[N], ZGame& game, eng::Sprite* soundIcon,
               ZLabel* soundLabel) {
    for (const TaggedAction& a : actions) {
        if (a.tag != tag) continue;
        run(a.action, game, soundIcon, soundLabel);
        return true;
    }
    return false;
}

}  // namespace MenuRows
