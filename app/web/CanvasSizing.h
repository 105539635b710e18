#pragma once
#include <string>

#include "engine/base/Geometry.h"

// How the page's canvas maps onto the screen's pixels. The canvas is drawn at device pixels (its CSS
// size times devicePixelRatio), so text and pictures are as sharp as the screen; the frame the game
// lays itself out for (its screen type and asset variant) is the canvas's own shape when it stands
// upright. Both are bounded: past the widest art (1600 pixels for the 800-point design) more pixels
// show nothing more, and a canvas past 4096 pixels a side costs more than a phone's GPU gives.
struct CanvasMetrics {
    double cssWidth = 0, cssHeight = 0;   // the canvas's CSS size
    double ratio = 1;                     // devicePixelRatio
    int pixelWidth = 1, pixelHeight = 1;  // its drawing buffer
    eng::Size frame;                      // the frame the game would lay itself out for at this size
};

class CanvasSizing {
public:
    static constexpr float kMaxFrameWidth = 1600;
    static constexpr float kMaxFrameHeight = 3200;
    static constexpr int kMaxCanvasSide = 4096;
    // The portrait shape a landscape page lays the game out for when it starts that way (a phone's).
    static constexpr float kUprightAspect = 1920.0f / 1080.0f;

    // The metrics for a canvas of that CSS size at that ratio (any of them zero or less reads as 1).
    static CanvasMetrics measure(double cssWidth, double cssHeight, double ratio);
    // The same, read from the page's "#canvas" and window.devicePixelRatio.
    static CanvasMetrics measurePage();
    // The page loads the package of one asset variant, chosen by its loader with the same sums. Should
    // they disagree (a rounding at the edge), the frame is scaled, at its own aspect, to one that
    // uses the variant the page has, and that is logged.
    static eng::Size frameForLoadedVariant(eng::Size frame, const std::string& assetDir);
    // Whether a frame lays the game out differently from another (its screen type or asset variant).
    static bool laysOutDifferently(eng::Size a, eng::Size b);
};
