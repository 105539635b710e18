#pragma once

namespace eng {

// Keys the game reacts to. The Android back key and the desktop Escape key are the same code.
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Escape = Back,
    Enter = 35,
    Space = 59,
    Backspace = 67,
    Left = 21,
    Right = 22,
    Up = 19,
    Down = 20,
    Menu = 82,
};

}  // namespace eng
