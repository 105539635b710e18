#include "game/core/ScreenClassification.h"

#include "engine/platform/Log.h"

namespace {

constexpr float kDesignWidth = 800.0f;
// Frames wider than this many pixels use the high-definition assets.
constexpr float kHdMinWidthExclusive = 800.0f;

struct Band {
    float designHeight;  // 0 = follows the device
    ScreenTypeScales scales;
};

constexpr Band kBands[5] = {
    {0.0f, {1.0f, 1.0f, 1.0f, 1.0f}},          // type 0
    {1416.0f, {1.0f, 1.0f, 1.0f, 1.0f}},       // type 1
    {1308.0f, {1.0f, 0.975f, 0.95f, 0.95f}},   // type 2
    {1200.0f, {0.9f, 0.95f, 0.85f, 0.92f}},    // type 3
    {1064.0f, {0.751f, 0.86f, 0.78f, 0.80f}},  // type 4
};

int typeForRatio(float r) {
    // The mixed precision is deliberate and observable at the band edges; keep each literal's type.
    if (static_cast<double>(r) >= 1.95) return 0;
    if (r >= 1.75f) return 1;
    if (static_cast<double>(r) >= 1.635) return 2;
    if (r >= 1.5f) return 3;
    return 4;
}

}  // namespace

ScreenClassification classifyScreen(float frameWidth, float frameHeight) {
    ScreenClassification c;
    if (!(frameWidth > 0.0f) || !(frameHeight > 0.0f)) {
        ENG_LOGE("screen", "frame %gx%g has no area: using screen type 4 and the standard assets",
                 static_cast<double>(frameWidth), static_cast<double>(frameHeight));
        return c;
    }
    if (frameWidth > kHdMinWidthExclusive) {
        c.variant = "w1600";
        c.contentScale = 2.0f;
        c.hd = true;
    }
    const float r = frameHeight / frameWidth;
    c.screenType = typeForRatio(r);
    const Band& band = kBands[c.screenType];
    c.designSize = eng::Size(kDesignWidth, c.screenType == 0 ? r * kDesignWidth : band.designHeight);
    c.globalScale = band.scales.global;
    return c;
}

const ScreenTypeScales& screenTypeScales(int screenType) {
    if (screenType < 0 || screenType > 4) screenType = 4;
    return kBands[screenType].scales;
}
