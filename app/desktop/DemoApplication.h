#pragma once
#include "engine/core/Application.h"

// The engine demo as an application of its own (`picturo --demo`): no game, only the engine drawing
// the demo layer. The 800-point-wide design space is laid over the frame without distortion, and
// frames wider than 800 pixels take the double-definition pictures, as the game does.
class DemoApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override;
};
