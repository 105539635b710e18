#pragma once
#include "engine/core/Application.h"

// The application the executable runs until the game's own application object takes over: it lays the
// 800-point-wide design space over the frame without distortion and runs the engine demo.
class DemoApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override;
};
