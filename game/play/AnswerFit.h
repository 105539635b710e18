#pragma once
#include <string>

// Whether the puzzle screen can set a catalogue word up as a puzzle that can be solved: letters A to Z
// only (either case), "^" for a gap, at most one space (two rows), no row wider than a row of keys, and
// at least one letter, all of them on the letter keys. A word that fails is shown as a board that cannot
// be finished (a letter on no key, slots off the board, a key with a character no one can type).
class AnswerFit {
public:
    // "" when the board holds `word`, else what does not fit, e.g. "41 letters, more than the 20 keys".
    static std::string problem(const std::string& word);
};
