// The navigation screens drawn offscreen. With PICTURO_SCREENSHOT_DIR set, the pictures are kept there
// (docs/screenshots holds the ones looked at).
#include <cstdlib>
#include <filesystem>

#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"
#include "game/play/GameScene.h"
#include "game/screens/HomeScene.h"
#include "game/screens/SideMenu.h"
#include "tests/screens/ScreensFixture.h"
#include "tests/support/Shots.h"

namespace fs = std::filesystem;

namespace {

enum class What { Splash, Home, SideMenu };

struct Shot {
    const char* name;
    eng::Size frame;
    What what;
};

}  // namespace

class Screenshots : public ScreensFixture {};

TEST_F(Screenshots, SplashHomeAndTheOpenSideMenu) {
    if (builtAssetsDir().empty()) GTEST_SKIP() << "the built assets are missing";
    const Shot shots[] = {
        {"splash.png", {1080, 1920}, What::Splash},
        {"home-type0.png", {1080, 2340}, What::Home},
        {"home-type4.png", {1536, 2048}, What::Home},
        {"side-menu.png", {1080, 1920}, What::SideMenu},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        launchAt(shot.frame);
        if (shot.what == What::Splash) {
            advance(0.5);
        } else {
            advance(3.0);  // the splash hands over
            ASSERT_TRUE(home());
            advance(HomeScene::kPrepareDelay);
            if (shot.what == What::SideMenu) {
                ASSERT_TRUE(playFromHome());
                eng::TextureCache::getInstance()->waitForAsyncDecodes();
                ASSERT_TRUE(openSideMenu());
            }
        }
        ASSERT_TRUE(eng::OffscreenRenderer::saveScreenshot(screenshotDir() + "/" + shot.name));

        const DrawnScreen r(shot.frame);
        ASSERT_TRUE(r.valid());
        const eng::Size design = r.design();
        const eng::Color4B corner = r.pixelAtDesign({5, 5}, design);
        switch (shot.what) {
            case What::Splash:
                EXPECT_EQ(corner, eng::Color4B(224, 12, 12, 255));
                break;
            case What::Home: {
                // The play button is drawn where it is: a saturated yellow, not the pale background.
                const eng::Rect play = worldBox(home()->getContent()->getChildByTag(HomeScene::kPlayTag));
                const eng::Color4B p =
                    r.pixelAtDesign({play.getMidX(), play.getMinY() + play.size.height / 4}, design);
                EXPECT_GT(p.r, 200);
                EXPECT_LT(p.b, 120);
                break;
            }
            case What::SideMenu: {
                // The top right is the menu, not the puzzle screen's white top bar.
                const eng::Color4B top = r.pixelAtDesign({790, design.height - 5}, design);
                EXPECT_NE(top, eng::Color4B(255, 255, 255, 255));
                break;
            }
        }
    }
}
