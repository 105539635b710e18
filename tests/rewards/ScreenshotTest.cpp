// The three rewards dialogs drawn offscreen on screen types 1 and 4. With PICTURO_SCREENSHOT_DIR set, the
// pictures are kept there (docs/screenshots holds the ones looked at).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/play/GameScene.h"
#include "game/play/PlayLinks.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "game/rewards/StoreDialog.h"
#include "tests/rewards/RewardsFixture.h"

namespace fs = std::filesystem;

namespace {

std::string outputDir() {
    const char* dir = std::getenv("PICTURO_SCREENSHOT_DIR");
    if (dir && *dir) return dir;
    return (fs::temp_directory_path() / "picturo-rewards-shots").string();
}

bool yellow(eng::Color4B c) {
    return c.r > 200 && c.g > 150 && c.b < 90;
}

class RewardsShots : public RewardsFixture {};

}  // namespace

TEST_F(RewardsShots, TheThreeDialogsOnScreenTypesOneAndFour) {
    struct Frame {
        const char* suffix;
        eng::Size size;
        int screenType;
    };
    const Frame frames[] = {{"type1", {1080, 1920}, 1}, {"type4", {1536, 2048}, 4}};
    fs::create_directories(outputDir());
    for (const Frame& f : frames) {
        for (const char* dialog : {"daily-rewards", "store", "rate-app"}) {
            const std::string name = std::string(dialog) + "-" + f.suffix + ".png";
            SCOPED_TRACE(name);
            Options o = options();
            o.frame = f.size;
            launch(o);
            openScreen();
            ASSERT_EQ(ZGame::getInstance()->getScreenType(), f.screenType);
            const std::string which = dialog;
            if (which == "daily-rewards") {
                // Day 3 waiting to be claimed, two days claimed.
                store().setIntegerForKey(DailyRewardsDialog::kTimeKey, 1'750'000'000 - 60);
                store().setIntegerForKey(DailyRewardsDialog::kDayKey, 3);
                store().setIntegerForKey(DailyRewardsDialog::kLastClaimedKey, 2);
                send("EVENT_SHOW_DAILY_REWARDS");
            } else if (which == "store") {
                send("EVENT_SHOW_STORE_DIALOG");
            } else {
                PlayLinks::get().rateAppDialog(screen()->getDialogHost())->show();
                advance(0.3);
            }
            ZDialog* d = topDialog();
            ASSERT_TRUE(d);
            ASSERT_TRUE(eng::OffscreenRenderer::saveScreenshot(outputDir() + "/" + name));

            eng::OffscreenRenderer r(static_cast<int>(f.size.width), static_cast<int>(f.size.height));
            ASSERT_TRUE(r.valid());
            const eng::Size design = eng::Director::getInstance()->getVisibleSize();
            r.renderNode(runningScene(), design);
            const auto at = [&](const eng::Node* node, eng::Vec2 p) {
                return r.pixelAtDesign(node->convertToWorldSpace(p), design);
            };
            if (auto* storeDialog = dynamic_cast<StoreDialog*>(d)) {
                // The picture's buy buttons lie in the rows and the column that buy.
                for (float y : {115.0f, 270.0f, 410.0f, 550.0f, 690.0f}) {
                    EXPECT_TRUE(yellow(at(storeDialog->getStorePicture(), {655, y}))) << y;
                    EXPECT_TRUE(yellow(at(storeDialog->getStorePicture(), {590, y}))) << y;
                    EXPECT_TRUE(yellow(at(storeDialog->getStorePicture(), {720, y}))) << y;
                    EXPECT_FALSE(yellow(at(storeDialog->getStorePicture(), {560, y}))) << y;
                }
                for (float y : {200.0f, 340.0f, 480.0f, 620.0f}) {
                    EXPECT_FALSE(yellow(at(storeDialog->getStorePicture(), {655, y}))) << y;
                }
            } else {
                // The claim or rate button is drawn in the game's yellow.
                eng::Node* button = d->getPanel()->getChildByTag(1);
                ASSERT_TRUE(button);
                const eng::Size size = button->getContentSize();
                EXPECT_TRUE(yellow(at(button, {size.width * 0.1f, size.height / 2})));
            }
        }
    }
}
