#pragma once
#include <string>

#include "engine/base/Geometry.h"

// What the desktop game needs of its asset directory before it opens a window: a catalogue
// "levels.json" that parses and holds at least one puzzle, every word played one the board can hold,
// both fonts, and every sprite sheet of the definition the frame selects, whole, over a texture that
// decodes. An asset directory without them shows a black or a broken screen, or a puzzle that cannot be
// finished. The library itself (the Android host starts it) keeps running on such assets and logs; it
// takes no hint on a puzzle the board cannot hold.
//
// Returns "" when the directory is usable, else one line naming what is missing or damaged.
std::string checkGameAssets(const std::string& assetsDir, eng::Size frame);
