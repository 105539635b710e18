#pragma once
// Playing puzzles through the automation protocol on the real `picturo` binary: the catalogue's answers,
// the boxes of the nodes a `find` returns, the store, and typing an answer on the keys as a player would
// find them on the screen (by their letters).
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "tests/e2e/PicturoProcess.h"

namespace play_automation {

struct Box {
    float x, y;  // centre
    std::string text;
};

// The answers of the built catalogue, upper-cased, without spaces and "^".
std::vector<std::string> catalogueAnswers();
// The centres (and texts) of the nodes of a `find` answer.
std::vector<Box> centres(const rapidjson::Document& answer);
std::vector<Box> find(PicturoProcess& p, const std::string& filter);
// An integer of the store, or -1 when it is not there.
int storeInt(PicturoProcess& p, const char* key);
// Taps the centre of a box.
bool tap(PicturoProcess& p, const Box& b);
// Taps a free key for each letter of the answer (the keys at home are the visible ones found first); the
// last flight then lands, the answer is checked. False when a letter has no key at home.
bool typeAnswer(PicturoProcess& p, const std::string& answer);

}  // namespace play_automation
