#pragma once

struct SDL_Window;

namespace eng {

// Whether a window manager runs that can make `window` fullscreen. Under X without a window manager
// (a bare X server, a virtual display) nobody acts on SDL's fullscreen request: SDL then reports the
// display's size while the X window keeps its own, so the game would draw and map clicks for a size
// the window does not have. True on every other system, and where it cannot be told.
bool windowManagerCanFullscreen(SDL_Window* window);

}  // namespace eng
