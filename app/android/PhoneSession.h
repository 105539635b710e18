#pragma once
#include <functional>
#include <memory>

#include "engine/base/Geometry.h"

namespace eng {
class AssetSource;
}

// The game's run on the phone, inside SDL's activity: the assets packed in the app as the only asset
// root, SDL's window over the whole display, the audio, the launch of the application object that the
// host created through the initialisation entry (or a new one), and the frame loop until the activity
// ends. The store is flushed at the end. It runs on the desktop too (on any SDL video driver), which is
// how it is tested here.
struct PhoneSessionOptions {
    // Defaults to the app's package (SDL reads relative names from its assets).
    std::shared_ptr<const eng::AssetSource> assets;
    // The frame in pixels; empty: the display's size.
    eng::Size frame;
    // Runs before each frame; returning false ends the run (tests). Empty: run until SDL quits.
    std::function<bool()> betweenFrames;
};

// The process's exit code: 0 after a normal end, 1 when no window could be opened or the launch failed.
int runPhoneSession(const PhoneSessionOptions& options);
