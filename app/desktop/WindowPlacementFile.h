#pragma once
#include "engine/backend/sdl/SdlWindow.h"

// The window's placement of the last run, kept beside the store (never in it: a replay compares the
// store), in the file "window-placement": one line "x y w h frameW frameH"; anything else is ignored.
namespace WindowPlacementFile {

// The placement kept for `frame`; an invalid one when there is none, it is unreadable (logged) or it was
// chosen for another frame.
eng::WindowPlacement load(eng::Size frame);
// Keeps `placement` for `frame`; an invalid one is not kept.
void save(const eng::WindowPlacement& placement, eng::Size frame);

}  // namespace WindowPlacementFile
