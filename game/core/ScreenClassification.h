#pragma once
#include "engine/base/Geometry.h"

// How the game's 800-point-wide design space maps onto a device frame, fixed once at launch.
struct ScreenClassification {
    // 0 (tallest, r >= 1.95) to 4 (r < 1.5, landscape included), from r = frame height / width.
    int screenType = 4;
    // Design resolution under exact fit: 800 wide; 800 * r high for type 0, a fixed height otherwise.
    eng::Size designSize{800, 1064};
    // The global scale kept by ZGame.
    float globalScale = 0.751f;
    // The asset sub-directory tried first, and its content scale factor.
    const char* variant = "w800";
    float contentScale = 1.0f;
    bool hd = false;
};

// Scale factors that screens, dialogs and the side menu pick for themselves by screen type.
struct ScreenTypeScales {
    float global;
    float screenLayer;
    float dialog;
    float sideMenu;
};

// Classifies a frame given in pixels. The bands are compared exactly as the game always has: 1.95 and
// 1.635 in double precision against the widened single-precision ratio, 1.75 and 1.5 in single
// precision; so a ratio of single-precision 1.95 is type 0 and the single-precision value nearest 1.635
// is type 3. A frame with a side that is not positive is logged and classified as type 4 in "w800".
ScreenClassification classifyScreen(float frameWidth, float frameHeight);

// Scales of screen types 0 to 4; a type outside that range gets the scales of type 4.
const ScreenTypeScales& screenTypeScales(int screenType);
