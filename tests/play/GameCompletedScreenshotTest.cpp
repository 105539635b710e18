// The closing screen drawn offscreen on the tallest and the squarest screen types. With
// PICTURO_SCREENSHOT_DIR set, the pictures are kept there (docs/screenshots holds the ones looked at).
#include <cstdlib>
#include <filesystem>

#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/core/ZGame.h"
#include "game/play/GameCompletedScene.h"
#include "tests/play/PlayFixture.h"
#include "tests/support/Shots.h"

namespace fs = std::filesystem;

class GameCompletedShots : public PlayFixture {
protected:
    bool useFixtureCatalogue() const override { return false; }
};

TEST_F(GameCompletedShots, ClosingScreenOnTypesZeroAndFour) {
    if (builtImageFolder(0).empty()) GTEST_SKIP() << "the built assets are missing";
    const struct {
        const char* name;
        eng::Size frame;
    } shots[] = {{"game-completed-type0.png", {1080, 2340}}, {"game-completed-type4.png", {1536, 2048}}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        launchAt(shot.frame);
        ZGame::getInstance()->setIndex(ZGame::LAST_PUZZLE_INDEX + 1);
        runScene(GameCompletedScene::createScene());
        GameCompletedScene* s = nullptr;
        for (eng::Node* child : runningScene()->getChildren())
            if (!s) s = dynamic_cast<GameCompletedScene*>(child);
        ASSERT_TRUE(s);
        advance(0.5);
        ASSERT_TRUE(eng::OffscreenRenderer::saveScreenshot(screenshotDir() + "/" + shot.name));

        // What is drawn: a white top bar, and white buttons where the panel's buttons stand.
        const DrawnScreen r(shot.frame);
        ASSERT_TRUE(r.valid());
        const eng::Size design = r.design();
        EXPECT_EQ(r.pixelAtDesign({20, design.height - 5}, design), eng::Color4B(255, 255, 255, 255));
        for (const auto& button : s->getPanelButtons()) {
            const eng::Rect box = worldBox(button);
            const eng::Color4B c = r.pixelAtDesign({box.getMinX() + 30, box.getMidY()}, design);
            EXPECT_GT(c.r + c.g + c.b, 700) << "a white button at tag " << button->getTag();
        }
    }
}
