/*
 * Translates between key codes, characters and the names used in text. Letters and digits are
 * computed from their distance to the start of their run, while the other keys come from one table
 * that serves both directions. Each lookup reports failure by a value of its own: None, 0, -1 or
 * an empty string.
 */
#include "engine/core/KeyCode.h"

#include <cctype>

namespace eng {

namespace {
struct NamedKey {
    const char* name;
    KeyCode key;
};
constexpr NamedKey kNamedKeys[] = {
    {"back", KeyCode::Back},   {"enter", KeyCode::Enter}, {"backspace", KeyCode::Backspace},
    {"space", KeyCode::Space}, {"left", KeyCode::Left},   {"right", KeyCode::Right},
    {"up", KeyCode::Up},       {"down", KeyCode::Down},   {"menu", KeyCode::Menu},
    {"f11", KeyCode::F11},
};
}  // namespace

KeyCode keyCodeForLetter(char c) {
    // The cast matters because toupper is undefined for negative values other than EOF, which a
    // signed char can hold.
    const int u = std::toupper(static_cast<unsigned char>(c));
    if (u < 'A' || u > 'Z') return KeyCode::None;
    // For 'c' this is 124 + 2 = 126, and letterOfKeyCode(126) leads back to 'C'.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (u - 'A'));
}

char letterOfKeyCode(KeyCode key) {
    const int k = static_cast<int>(key);
    if (k < static_cast<int>(KeyCode::A) || k > static_cast<int>(KeyCode::Z)) return 0;
    return static_cast<char>('A' + (k - static_cast<int>(KeyCode::A)));
}

KeyCode keyCodeForDigit(char c) {
    if (c < '0' || c > '9') return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Num0) + (c - '0'));
}

int digitOfKeyCode(KeyCode key) {
    const int k = static_cast<int>(key);
    if (k < static_cast<int>(KeyCode::Num0) || k > static_cast<int>(KeyCode::Num9)) return -1;
    return k - static_cast<int>(KeyCode::Num0);
}

std::string keyCodeName(KeyCode key) {
    if (char c = letterOfKeyCode(key)) return std::string(1, static_cast<char>(std::tolower(c)));
    if (int d = digitOfKeyCode(key); d >= 0) return std::string(1, static_cast<char>('0' + d));
    for (const NamedKey& n : kNamedKeys)
        if (n.key == key) return n.name;
    return "";
}

KeyCode keyCodeNamed(const std::string& name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() == 1) {
        if (KeyCode k = keyCodeForLetter(lower[0]); k != KeyCode::None) return k;
        return keyCodeForDigit(lower[0]);
    }
    // Escape shares its code with Back, so keyCodeName writes "back" for it and the alias is
    // accepted only when reading.
    if (lower == "escape") return KeyCode::Back;
    for (const NamedKey& n : kNamedKeys)
        if (lower == n.name) return n.key;
    return KeyCode::None;
}

}  // namespace eng
