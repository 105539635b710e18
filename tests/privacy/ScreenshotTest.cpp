// Both pages of the terms screen and the data settings dialog drawn offscreen on screen types 0 and 4.
// With PICTURO_SCREENSHOT_DIR set, the pictures are kept there (docs/screenshots holds the ones looked at).
#include <cstdlib>
#include <filesystem>

#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "game/play/GameScene.h"
#include "game/privacy/DataSettingsDialog.h"
#include "game/privacy/PrivacyScene.h"
#include "tests/privacy/PrivacyFixture.h"
#include "tests/support/Shots.h"

namespace fs = std::filesystem;

namespace {

enum class What { Terms, Consent, Dialog };

// One picture to take. The name is both the file name and the trace shown when a check fails.
struct Shot {
    const char* name;
    eng::Size frame;
    What what;
};

// Only pure white counts, and alpha is ignored, so an almost white pixel passes as drawn.
bool isWhite(eng::Color4B c) {
    return c.r == 255 && c.g == 255 && c.b == 255;
}

}  // namespace

class PrivacyScreenshots : public PrivacyFixture {};

TEST_F(PrivacyScreenshots, BothPagesAndTheDataSettingsOnScreenTypes0And4) {
    if (builtAssetsDir().empty()) GTEST_SKIP() << "the built assets are missing";
    const Shot shots[] = {
        {"terms-type0.png", {1080, 2340}, What::Terms},
        {"terms-type4.png", {1536, 2048}, What::Terms},
        {"consent-type0.png", {1080, 2340}, What::Consent},
        {"consent-type4.png", {1536, 2048}, What::Consent},
        {"data-settings-type0.png", {1080, 2340}, What::Dialog},
        {"data-settings-type4.png", {1536, 2048}, What::Dialog},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        launchAt(shot.frame);
        if (shot.what == What::Dialog) {
            // The dialog needs a running screen with a dialog host to open on, so the puzzle
            // screen is started first.
            runScene(GameScene::createScene());
            advance(0.5);
            ASSERT_TRUE(openDataSettings());
        } else {
            ASSERT_TRUE(openPrivacy(shot.what == What::Consent));
        }
        advance(0.1);
        const std::string path = screenshotDir() + "/" + shot.name;
        ASSERT_TRUE(eng::OffscreenRenderer::saveScreenshot(path));

        // What is drawn: the frame's size, and the buttons are pictures on the screen, not blank.
        const DrawnScreen r(shot.frame);
        ASSERT_TRUE(r.valid());
        const eng::Size design = r.design();
        EXPECT_EQ(r.width(), static_cast<int>(shot.frame.width));
        if (shot.what == What::Dialog) {
            eng::Node* myData = dataSettings()->getPanel()->getChildByTag(DataSettingsDialog::kMyDataTag);
            // The box is in design units, not pixels, and pixelAtDesign() is given the design size
            // to convert the point.
            const eng::Rect box = worldBox(myData);
            EXPECT_FALSE(isWhite(r.pixelAtDesign({box.getMidX(), box.getMidY()}, design)));
        } else {
            // The web view begins at x = 60, so a point at x = 10 halfway up lies to its left, on
            // the bare background.
            EXPECT_TRUE(isWhite(r.pixelAtDesign({10, design.height / 2}, design))) << "white background";
            const char* accept = shot.what == What::Consent ? "accept" : "terms_accept";
            const eng::Rect box = worldBox(named(accept));
            // The page behind the button is white, so a button whose picture was not drawn would
            // leave a white pixel at its centre.
            EXPECT_FALSE(isWhite(r.pixelAtDesign({box.getMidX(), box.getMidY()}, design)));
        }
    }
}
