#pragma once
#include <string>

namespace eng {

// Keys the game reacts to. The Android back key and the desktop Escape key are the same code.
// Letters and digits are contiguous runs, so a letter's code is A plus its place in the alphabet.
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
    F11 = 100,
    Num0 = 110,
    Num9 = Num0 + 9,
    A = 124,
    Z = A + 25,
};

// The key of a letter (either case), or None.
KeyCode keyCodeForLetter(char c);
// The upper-case letter of a letter key, or 0.
char letterOfKeyCode(KeyCode key);
// The key of a decimal digit character, or None.
KeyCode keyCodeForDigit(char c);
// The digit 0..9 of a digit key, or -1.
int digitOfKeyCode(KeyCode key);
// The key's name as the automation and recordings write it: "back", "enter", "backspace", "space",
// "left", "right", "up", "down", "menu", "f11", a lower-case letter, a digit; "" for None.
std::string keyCodeName(KeyCode key);
// The key of a name (case-insensitive; "escape" is the back key); None for an unknown name.
KeyCode keyCodeNamed(const std::string& name);

}  // namespace eng
