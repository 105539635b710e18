/*
 * Checks how a frame's width and height are turned into a screen type, design size, asset variant
 * and scales. The main test runs a table of frames placed on or beside the edges: the height to
 * width ratio decides the type, and the width alone decides between w800 and w1600. Further tests
 * pin the float arithmetic those edges rest on, the scales of each type, and the result for frames
 * without area.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/ScreenClassification.h"

namespace {

// Type 0 has a design height that follows the ratio, so 1080x2400 gives 2400 / 1080 * 800, about
// 1777.8. Types 1 to 4 have one fixed height each.
struct Case {
    const char* what;
    float width, height;
    int type;
    float designHeight;
    std::string variant;
};

// Frames whose ratio lands exactly on (or one float away from) each band edge.
const Case CASES[] = {
    {"1.95 exactly in single precision lies above double 1.95", 800, 1560, 0, 1560.0f, "w800"},
    {"same ratio at HD width", 1000, 1950, 0, 1560.0f, "w1600"},
    {"tall phone 1080x2400", 1080, 2400, 0, 2400.0f / 1080.0f * 800.0f, "w1600"},
    {"just below 1.95", 1000, 1949, 1, 1416, "w1600"},
    {"1.75 exactly", 800, 1400, 1, 1416, "w800"},
    {"1080x1920 (1.777)", 1080, 1920, 1, 1416, "w1600"},
    {"just below 1.75", 1000, 1749, 2, 1308, "w1600"},
    {"just above 1.635", 1000, 1636, 2, 1308, "w1600"},
    {"float nearest 1.635 lies below double 1.635", 1000, 1635, 3, 1200, "w1600"},
    {"float nearest 1.635 at 200 px wide", 200, 327, 3, 1200, "w800"},
    {"1.5 exactly", 800, 1200, 3, 1200, "w800"},
    {"just below 1.5", 1000, 1499, 4, 1064, "w1600"},
    {"square", 800, 800, 4, 1064, "w800"},
    {"landscape 1920x1080", 1920, 1080, 4, 1064, "w1600"},
    {"800 px wide is standard definition", 800, 1422, 1, 1416, "w800"},
    {"801 px wide is high definition", 801, 1424, 1, 1416, "w1600"},
};

// Floats are compared exactly here, so a change in the order or precision of the arithmetic can
// fail a case.
TEST(ScreenClassification, BandsVariantsAndDesignSize) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        ScreenClassification s = classifyScreen(c.width, c.height);
        EXPECT_EQ(s.screenType, c.type);
        EXPECT_EQ(s.designSize.width, 800.0f);
        EXPECT_EQ(s.designSize.height, c.designHeight);
        EXPECT_EQ(s.variant, c.variant);
        const bool hd = c.variant == "w1600";
        EXPECT_EQ(s.hd, hd);
        EXPECT_EQ(s.contentScale, hd ? 2.0f : 1.0f);
        EXPECT_EQ(s.globalScale, screenTypeScales(c.type).global);
    }
}

// The premises of the two mixed-precision edges, so that a compiler or library change that moved them
// is seen here and not as a mysterious band change.
TEST(ScreenClassification, EdgeRatiosAreWhatTheBandsAssume) {
    EXPECT_GT(static_cast<double>(1560.0f / 800.0f), 1.95);
    EXPECT_EQ(1635.0f / 1000.0f, 1.635f);
    // This is why 1000x1635 is type 3 while 1000x1636 is type 2: the float ratio, widened to
    // double, falls short of the edge.
    EXPECT_LT(static_cast<double>(1.635f), 1.635);
    EXPECT_EQ(327.0f / 200.0f, 1.635f);
}

TEST(ScreenClassification, GlobalAndPerComponentScales) {
    const ScreenTypeScales expected[5] = {
        {1.0f, 1.0f, 1.0f, 1.0f},    {1.0f, 1.0f, 1.0f, 1.0f},      {1.0f, 0.975f, 0.95f, 0.95f},
        {0.9f, 0.95f, 0.85f, 0.92f}, {0.751f, 0.86f, 0.78f, 0.80f},
    };
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        const ScreenTypeScales& s = screenTypeScales(t);
        EXPECT_EQ(s.global, expected[t].global);
        EXPECT_EQ(s.screenLayer, expected[t].screenLayer);
        EXPECT_EQ(s.dialog, expected[t].dialog);
        EXPECT_EQ(s.sideMenu, expected[t].sideMenu);
    }
    // A type outside 0 to 4 reads the row of type 4, whose dialog scale is 0.78.
    EXPECT_EQ(screenTypeScales(7).dialog, 0.78f);
}

TEST(ScreenClassification, FrameWithoutAreaIsTypeFourStandardDefinition) {
    // NAN needs its own case because every ordered comparison with it is false, so a plain "width
    // <= 0" test would let it through.
    for (auto [w, h] : {std::pair{0.0f, 1920.0f}, {1080.0f, 0.0f}, {-5.0f, 10.0f}, {NAN, 100.0f}}) {
        ScreenClassification s = classifyScreen(w, h);
        EXPECT_EQ(s.screenType, 4);
        EXPECT_EQ(s.designSize, eng::Size(800, 1064));
        EXPECT_STREQ(s.variant, "w800");
    }
}

}  // namespace
