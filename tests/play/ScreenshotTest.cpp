// The puzzle screen drawn offscreen on several screen types. With PICTURO_SCREENSHOT_DIR set, the
// pictures are kept there (docs/screenshots holds the ones looked at).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "tests/play/PlayFixture.h"
#include "tests/support/Shots.h"

namespace fs = std::filesystem;

namespace {

struct Shot {
    const char* name;
    eng::Size frame;
    int screenType;
    bool solved;  // with the completion overlay
};

}  // namespace

class Screenshots : public PlayFixture {
protected:
    bool useFixtureCatalogue() const override { return false; }
};

TEST_F(Screenshots, PuzzleScreenOnScreenTypesAndTheOverlay) {
    if (builtImageFolder(0).empty()) GTEST_SKIP() << "the built assets are missing";
    const Shot shots[] = {
        {"puzzle-type0.png", {1080, 2340}, 0, false},
        {"puzzle-type1.png", {1080, 1920}, 1, false},
        {"puzzle-type4.png", {1536, 2048}, 4, false},
        {"completion-overlay.png", {1080, 1920}, 1, true},
        {"completion-overlay-type0.png", {1080, 2340}, 0, true},
        {"completion-overlay-type4.png", {1536, 2048}, 4, true},
    };
    const std::string dir = screenshotDir();
    fs::create_directories(dir);
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        launchAt(shot.frame);
        GameScene* s = openPuzzle(3);
        ASSERT_TRUE(s);
        finishPictureLoads();
        if (shot.solved) {
            solve();
            advance(0.5);
            ASSERT_TRUE(s->getCompletionOverlay());
        } else {
            advance(0.5);
        }
        const std::string path = dir + "/" + shot.name;
        ASSERT_TRUE(eng::OffscreenRenderer::saveScreenshot(path));

        // What is drawn: the frame's pixel size, a white top bar, a letter key that is not background.
        const DrawnScreen r(shot.frame);
        ASSERT_TRUE(r.valid());
        const eng::Size design = r.design();
        EXPECT_EQ(r.width(), static_cast<int>(shot.frame.width));
        const eng::Color4B bar = r.pixelAtDesign({20, design.height - 5}, design);
        EXPECT_EQ(bar, eng::Color4B(255, 255, 255, 255));
        Key* key = s->getKeys()[19];
        const eng::Rect box = worldBox(key);
        const eng::Color4B tile = r.pixelAtDesign({box.getMinX() + 6, box.getMidY()}, design);
        EXPECT_GT(tile.r + tile.g + tile.b, 600) << "a light letter tile";
    }
}

// The level-up screen, the roll half-way and the award with its offer, on the tallest and the squarest
// screen types.
TEST_F(Screenshots, LevelUpScreenRollAndAward) {
    if (builtImageFolder(10).empty()) GTEST_SKIP() << "the built assets are missing";
    const struct {
        const char* type;
        eng::Size frame;
    } screens[] = {{"type0", {1080, 2340}}, {"type4", {1536, 2048}}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.type);
        launchAt(screen.frame);
        GameScene* s = openPuzzle(10);
        ASSERT_TRUE(s);
        finishPictureLoads();
        solve();
        ASSERT_TRUE(s->getLevelUpLayer());
        advance(1.5);
        const std::string prefix = screenshotDir() + "/level-up-" + screen.type;
        ASSERT_TRUE(eng::OffscreenRenderer::saveScreenshot(prefix + ".png"));
        ASSERT_TRUE(
            tapNode(findNode([](eng::Node* n) { return n->getName() == GameScene::kGetRewardsName; })));
        advance(2.5);
        ASSERT_TRUE(eng::OffscreenRenderer::saveScreenshot(prefix + "-roll.png"));
        advance(2.5);  // the award: coins on their way, the roll-again offer popping in
        ASSERT_TRUE(findNode([](eng::Node* n) { return n->getName() == GameScene::kContinueName; }));
        ASSERT_TRUE(eng::OffscreenRenderer::saveScreenshot(prefix + "-award.png"));
    }
}

// "Roll Again?" is white on the light level-up background: it must read (its outline makes dark
// pixels around the white ones) and stand clear of the roll board above it and the watch button below
// it, on every screen type.
TEST_F(Screenshots, RollAgainReadsAndHasRoomOnEveryScreenType) {
    if (builtImageFolder(10).empty()) GTEST_SKIP() << "the built assets are missing";
    for (eng::Size frame : {eng::Size(1440, 3200), eng::Size(720, 1280), eng::Size(1080, 1920),
                            eng::Size(1080, 1800), eng::Size(1080, 1620), eng::Size(1536, 2048)}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(frame.width)) + "x" +
                     std::to_string(static_cast<int>(frame.height)));
        launchAt(frame);
        GameScene* s = openPuzzle(10);
        ASSERT_TRUE(s);
        finishPictureLoads();
        solve();
        advance(1.5);
        ASSERT_TRUE(
            tapNode(findNode([](eng::Node* n) { return n->getName() == GameScene::kGetRewardsName; })));
        advance(6);  // the roll, the award, and the offer grown in
        eng::Node* text = findNode([](eng::Node* n) {
            auto* l = dynamic_cast<eng::Label*>(n);
            return l && l->getString() == "Roll Again?";
        });
        eng::Node* watch = findNode([](eng::Node* n) { return n->getName() == GameScene::kRollAgainName; });
        ASSERT_TRUE(text && watch);
        ASSERT_FLOAT_EQ(text->getScale(), 1.0f);

        // Room: the board's bottom above the text, the watch button (at its resting size) below it.
        eng::Node* board = nullptr;
        for (eng::Node* n : findNodes([](eng::Node* n) {
                 auto* sp = dynamic_cast<eng::Sprite*>(n);
                 return sp && sp->getImageName().find("roll_rect") != std::string::npos;
             }))
            board = n;
        ASSERT_TRUE(board);
        const eng::Rect textBox = worldBox(text);
        const eng::Vec2 watchCentre = watch->getParent()->convertToWorldSpace(watch->getPosition());
        const float watchTop = watchCentre.y + watch->getContentSize().height / 2;
        EXPECT_GE(worldBox(board).getMinY() - textBox.getMaxY(), 4) << "clear of the roll board";
        EXPECT_GE(textBox.getMinY() - watchTop, 4) << "clear of the watch button";

        // Legible: particles out of the way, the text's box holds its white and the dark outline around it.
        for (eng::Node* p : findNodes([](eng::Node* n) { return dynamic_cast<eng::ParticleSystem*>(n); }))
            p->setVisible(false);
        const DrawnScreen r(frame);
        ASSERT_TRUE(r.valid());
        const eng::Size design = r.design();
        int white = 0, dark = 0, all = 0;
        for (float x = textBox.getMinX(); x < textBox.getMaxX(); x += 1)
            for (float y = textBox.getMinY(); y < textBox.getMaxY(); y += 1) {
                const eng::Color4B c = r.pixelAtDesign({x, y}, design);
                ++all;
                white += c.r > 235 && c.g > 235 && c.b > 235;
                dark += c.r + c.g + c.b < 360;
            }
        EXPECT_GT(white, all / 20) << "the white of the text";
        EXPECT_GT(dark, all / 10) << "an outline to read it by";
    }
}
