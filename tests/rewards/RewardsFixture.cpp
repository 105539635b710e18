/*
 * Puts a test on a settled puzzle screen, then gives it simulated time for dialogs to open and
 * taps in a node's own coordinates.
 */
#include "tests/rewards/RewardsFixture.h"

#include "engine/platform/Clock.h"
#include "engine/scene/Node.h"
#include "game/core/GameServices.h"
#include "game/framework/ZDialog.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"

void RewardsFixture::SetUp() {
    PuzzleFixture::SetUp();
    // The skip returns from this function only, so a derived SetUp must check IsSkipped() before
    // it uses the screen.
    if (builtAssetsDir().empty()) GTEST_SKIP() << "the built assets are missing";
    openScreen();
}

void RewardsFixture::openScreen() {
    // The launch's splash has loaded the shared pictures and sheets; the dialogs open on a puzzle screen.
    runScene(GameScene::createScene());
    ASSERT_TRUE(screen());
    advance(0.5);
    // Drops what opening the screen recorded, so a test reads only its own sounds and host calls.
    takeSounds();
    host().takeCalls();
}

void RewardsFixture::send(const std::string& event) {
    GameServices::get().sendCustomEvent(event);
    advance(0.3);
}

ZDialog* RewardsFixture::topDialog() const {
    GameScene* s = screen();
    if (!s) return nullptr;
    const auto& children = s->getDialogHost()->getChildren();
    // The last child counts as the top one; if it is no ZDialog the result is null, even with a
    // dialog beneath it.
    return children.empty() ? nullptr : dynamic_cast<ZDialog*>(children.back());
}

void RewardsFixture::tapAt(const eng::Node* node, eng::Vec2 local) {
    tap(node->convertToWorldSpace(local));
}

void RewardsFixture::setClock(int64_t seconds) {
    eng::Clock::setFixed(seconds);
}
