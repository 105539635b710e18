#pragma once

// The pictures and sprite sheets that every screen takes from the engine's caches by name, loaded
// synchronously in one go at start-up (the splash screen does it before anything is drawn; until the
// splash exists, the launch calls it before the first screen).
class SharedAssets {
public:
    // Loads what is not loaded yet; what is missing is logged by the caches and simply does not show.
    static void preload();
};
