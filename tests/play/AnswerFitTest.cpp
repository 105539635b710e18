/*
 * Checks AnswerFit::problem against a table of words, each paired with the opening of the reason
 * expected for it. An empty reason marks a word that fits the board; the others are turned away
 * for row length, letter count, spaces or characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/play/AnswerFit.h"

namespace {

// What the board holds: two rows of ten places ("^" takes one), letters only, all on the 20 keys.
TEST(AnswerFit, TheBoardHoldsTwoRowsOfTenPlacesOfLetters) {
    const struct {
        std::string word;
        const char* problem;  // the start of the reason, "" when it fits
    } cases[] = {
        {"GAME", ""},
        {"ice cream", ""},
        {"A^B", ""},
        {"ABCDEFGHIJ", ""},
        {"ABCDEFGHIJ KLMNOPQRST", ""},
        {"ABCDEFGHI^ KLMNOPQRS^", ""},
        {"ABCDEFGHIJK", "a row of 11 places, more than the 10"},
        {"ABCDEFGHI^^", "a row of 11 places"},
        {"ABC DEFGHIJKLMNO", "a row of 12 places"},
        {"ABCDEFGHIJ KLMNOPQRSTU", "21 letters, more than the 20 keys"},
        {std::string(40, 'W'), "40 letters, more than the 20 keys"},
        {"ONE TWO SIX", "2 spaces"},
        {"^", "no letter"},
        {" ", "no letter"},
        {"GAME1", "the character '1', which is not a letter"},
        {"CAF\xC3\x89", "a character that is not a letter (byte 195)"},
        {"TAB\tS", "a character that is not a letter (byte 9)"},
    };
    for (const auto& c : cases) {
        const std::string problem = AnswerFit::problem(c.word);
        // A word that fits must give exactly the empty string. It needs its own branch because
        // each string starts with "", so the prefix test below would pass for any result.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.word;
        } else {
            // rfind with position 0 can match only at the very start, so this is a prefix test.
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.word << ": " << problem;
        }
    }
}

}  // namespace
