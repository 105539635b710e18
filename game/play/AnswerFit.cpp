/*
 * Walks the word once, counting letters, spaces and the longest run between spaces, then tests the
 * counts against the board's limits. A wrong character ends the walk at once, so it is reported
 * ahead of any problem with the counts.
 */
#include "game/play/AnswerFit.h"

#include <cstddef>

#include "game/play/GameSceneLayout.h"

namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string AnswerFit::problem(const std::string& word) {
    constexpr int kKeys = GameSceneMetrics::kKeyCount;
    constexpr std::size_t kRowPlaces = GameSceneMetrics::kKeysPerRow;
    int letters = 0, spaces = 0;
    std::size_t row = 0, widest = 0;
    for (const char c : word) {
        if (c == ' ') {
            ++spaces;
            // The next character starts a new row, so "AB CDE" ends with widest at 3, not 5.
            row = 0;
            continue;
        }
        if (!isLetter(c) && c != '^') {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 || u >= 0x7f)
                return "a character that is not a letter (byte " + std::to_string(u) + ")";
            return std::string("the character '") + c + "', which is not a letter";
        }
        // A '^' takes a place in the row but no key: "A^B" counts 2 letters and 3 places.
        letters += isLetter(c);
        if (++row > widest) widest = row;
    }
    if (spaces > 1) return std::to_string(spaces) + " spaces, more than the two rows of the board";
    if (letters == 0) return "no letter";
    if (letters > kKeys)
        return std::to_string(letters) + " letters, more than the " + std::to_string(kKeys) + " keys";
    if (widest > kRowPlaces) {
        return "a row of " + std::to_string(widest) + " places, more than the " + std::to_string(kRowPlaces) +
               " a row of the board holds";
    }
    return "";
}
