// The home screen: its layout by screen type, play through the prepared puzzle screen, the rows, the sound
// switch, back ending the game, and the puzzle screen's ways back to it.
#include "engine/core/Director.h"
#include "engine/platform/FakeWebView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/PlayLinks.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MoreAppsScene.h"
#include "tests/framework/Probes.h"
#include "tests/screens/ScreensFixture.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;

// A picture expected among the content's children. An entry whose y is 0 has its height checked
// separately, as the badge does.
struct Placed {
    std::string image;  // frame or picture name; empty for the rows' invisible hit areas
    float x, y;         // y as a fraction of the content height
};

// Looks through the direct children and returns the first sprite showing that image, or null.
// Children that are not sprites are passed over, and deeper nodes are not searched.
eng::Node* childWithImage(eng::Node* parent, const std::string& image) {
    for (eng::Node* c : parent->getChildren()) {
        auto* s = dynamic_cast<eng::Sprite*>(c);
        if (s && s->getImageName() == image) return s;
    }
    return nullptr;
}

// The same search for labels: the whole text must match, so a row whose wording changes is
// reported as missing.
eng::Node* childWithText(eng::Node* parent, const std::string& text) {
    for (eng::Node* c : parent->getChildren()) {
        auto* l = dynamic_cast<ZLabel*>(c);
        if (l && l->getString() == text) return l;
    }
    return nullptr;
}

}  // namespace

class Home : public ScreensFixture {
protected:
    // Needs a running home screen, since home() is used without a null check; tests call openHome
    // or runScene first.
    eng::Node* button(int tag) const { return home()->getContent()->getChildByTag(tag); }
};

TEST_F(Home, LayoutByScreenType) {
    struct Case {
        eng::Size frame;
        int screenType;
        float contentHeight;  // the visible height less a margin, or fixed
        float contentTop;     // where the content's top edge sits
        float rowShift;
    };
    // In the first case 800 * 2340 / 1080 makes about 1733.3 units of height, so the content is
    // 1383.3 high with its top edge at 1633.3. The last case has fixed measures and moves the rows
    // 60 to the left, which puts the icons at x 0.
    const Case cases[] = {
        {{1080, 2340}, 0, 800 * 2340.0f / 1080 - 350, 800 * 2340.0f / 1080 - 100, 0},
        {{1080, 1920}, 1, 1416 - 80, 1416, 0},
        {{1536, 2048}, 4, 1230, 1064, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("screen type " + std::to_string(c.screenType));
        Options o = options();
        o.frame = c.frame;
        // Each case launches the game again with its own frame, so nodes from the case before must
        // not be used after this.
        launch(o);
        HomeScene* h = openHome();
        ASSERT_TRUE(h);
        ASSERT_EQ(ZGame::getInstance()->getScreenType(), c.screenType);
        const float H = eng::Director::getInstance()->getVisibleSize().height;
        const float k = c.rowShift, hh = c.contentHeight;
        eng::Layer* content = h->getContent();
        EXPECT_NEAR(h->getContentHeight(), hh, 1e-3);
        EXPECT_EQ(content->getContentSize().width, 800);
        EXPECT_NEAR(content->getContentSize().height, hh, 1e-3);
        // With the anchor at the top middle, the layer's y position is its top edge, which lets
        // contentTop be compared with it directly.
        EXPECT_EQ(content->getAnchorPoint(), eng::Vec2(0.5f, 1));
        EXPECT_NEAR(content->getPositionY(), c.contentTop, 1e-3);
        EXPECT_EQ(content->getScale(), h->getLayerScale());

        eng::Node* bg = childWithImage(h, "background.webp");
        ASSERT_TRUE(bg);
        // The background is stretched in height to fill the screen: a visible height of 1600 would
        // give a scale of 1.25.
        EXPECT_NEAR(bg->getScaleY(), H / 1280, 1e-6);

        const Placed placed[] = {
            {"logo.png", 400, 0.77f},
            {"home-play-button.png", 280, 0.57f},
            {"home-store-button.png", 580, 0.57f},
            {"menu-daily-rewards.png", 60 - k, 0.47f},
            {"menu-rate-app.png", 60 - k, 0.40f},
            {"menu-moreapp.png", 60 - k, 0.33f},
            {"menu-sound-disable.png", 60 - k, 0.26f},
            {"badge.png", 320 - k, 0},  // 10 above the daily-rewards row, below
        };
        for (const Placed& p : placed) {
            SCOPED_TRACE(p.image);
            eng::Node* n = childWithImage(content, p.image);
            ASSERT_TRUE(n);
            EXPECT_NEAR(n->getPositionX(), p.x, 1e-3);
            if (p.y > 0) {
                EXPECT_NEAR(n->getPositionY(), p.y * hh, 1e-3);
            }
        }
        EXPECT_EQ(childWithImage(content, "logo.png")->getScale(), 1.25f);
        eng::Node* badge = h->getBadge();
        // For a content height of 1230 the daily-rewards row is at 578.1, so the badge belongs at
        // 588.1. It already carries its "1" while hidden.
        EXPECT_NEAR(badge->getPositionY(), 0.47f * hh + 10, 1e-3);
        EXPECT_FALSE(badge->isVisible());
        ASSERT_EQ(badge->getChildrenCount(), 1u);
        EXPECT_EQ(dynamic_cast<ZLabel*>(badge->getChildren()[0])->getString(), "1");

        // Texts beside the icons, and hit areas over both.
        const struct {
            const char* text;
            int tag;
            float y;
        } rows[] = {{"Daily Rewards", HomeScene::kDailyRewardsTag, 0.47f},
                    {"Rate The App", HomeScene::kRateTag, 0.40f},
                    {"More Apps", HomeScene::kMoreAppsTag, 0.33f},
                    {"Disable Sound", HomeScene::kSoundTag, 0.26f}};
        for (const auto& r : rows) {
            SCOPED_TRACE(r.text);
            eng::Node* text = childWithText(content, r.text);
            ASSERT_TRUE(text);
            EXPECT_EQ(text->getAnchorPoint(), eng::Vec2(0, 0.5f));
            EXPECT_NEAR(text->getPositionX(), 100 - k, 1e-3);
            EXPECT_NEAR(text->getPositionY(), r.y * hh, 1e-3);
            eng::Node* hit = content->getChildByTag(r.tag);
            ASSERT_TRUE(hit);
            // The shift is taken from both the left edge and the width, so the right edge moves
            // twice as far: from 390 to 270 for a shift of 60. Rows are 0.07 of the content height
            // apart, 86.1 at a height of 1230, so areas 80 high do not overlap.
            EXPECT_EQ(hit->getBoundingBox(), eng::Rect(30 - k, r.y * hh - 40, 360 - k, 80));
        }
        // Hit-test order: play, store, daily rewards, rate, more apps, sound.
        std::vector<int> order;
        for (const auto& n : h->getHomeButtons().nodes()) order.push_back(n->getTag());
        EXPECT_EQ(order, (std::vector<int>{1, 2, 6, 9, 3, 5}));
    }
}

TEST_F(Home, PlayWaitsForThePreparedPuzzleScreen) {
    // Run directly instead of through openHome, which would already wait out the preparation this
    // test looks into.
    runScene(HomeScene::createScene());  // entered in this frame
    HomeScene* h = home();
    ASSERT_TRUE(h);
    host().takeCalls();
    takeSounds();
    eng::Node* play = button(HomeScene::kPlayTag);
    const eng::Vec2 at{worldBox(play).getMidX(), worldBox(play).getMidY()};

    // A tap this early must be ignored entirely: no scene change, no click and no haptic call, as
    // the checks below confirm.
    frames(16);  // 17 frames since entering: 0.28 s
    touchDown(at);
    touchUp(at);
    EXPECT_EQ(h->getPreparedGameScene(), nullptr);
    frames(1);
    EXPECT_EQ(home(), h);
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_TRUE(host().callsOf("hapticFeedback").empty());

    // One frame on entering, then 16, 1 and 2 make 20 frames, which is 0.33 s at 60 frames a
    // second.
    frames(2);  // 0.33 s: the puzzle screen is there
    // Held here because the home screen gives up its pointer at the tap, and the scene is still
    // compared after the slide.
    eng::RefPtr<eng::Scene> prepared = h->getPreparedGameScene();
    ASSERT_TRUE(prepared);
    touchDown(at);
    touchUp(at);
    EXPECT_EQ(h->getPreparedGameScene(), nullptr);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});
    EXPECT_EQ(callArgs("hapticFeedback"), Calls{{"1"}});
    advance(0.25);  // the slide from the right
    EXPECT_EQ(runningScene(), prepared.get());
    EXPECT_TRUE(screen());
}

TEST_F(Home, SoundRowOffersTheOppositeAndClicksOnlyWhenTurnedOn) {
    HomeScene* h = openHome();
    ASSERT_TRUE(h);
    takeSounds();
    ZGame* game = ZGame::getInstance();
    ASSERT_TRUE(game->isSoundEnabled());
    EXPECT_EQ(h->getSoundLabel()->getString(), "Disable Sound");

    ASSERT_TRUE(tapNode(button(HomeScene::kSoundTag)));
    EXPECT_FALSE(game->isSoundEnabled());
    EXPECT_EQ(h->getSoundLabel()->getString(), "Enable Sound");
    EXPECT_EQ(h->getSoundIcon()->getImageName(), "menu-sound-enable.png");
    EXPECT_TRUE(takeSounds().empty());

    ASSERT_TRUE(tapNode(button(HomeScene::kSoundTag)));
    EXPECT_TRUE(game->isSoundEnabled());
    EXPECT_EQ(h->getSoundLabel()->getString(), "Disable Sound");
    EXPECT_EQ(h->getSoundIcon()->getImageName(), "menu-sound-disable.png");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});

    // A home screen made while sound was on shows the setting of the moment it is entered.
    eng::RefPtr<eng::Scene> later = HomeScene::createScene();
    // Switched off between creating and entering the scene. Done before createScene, the check
    // would pass even if the text were fixed at creation.
    game->setSoundEnabled(false);
    runScene(later);
    EXPECT_EQ(home()->getSoundLabel()->getString(), "Enable Sound");
}

TEST_F(Home, RowsAndStoreAskForTheirScreens) {
    HomeScene* h = openHome();
    ASSERT_TRUE(h);
    host().takeCalls();
    takeSounds();
    // With storeDialog unset, both recorders return null, so no dialog comes up over the rows
    // tapped next.
    ASSERT_TRUE(tapNode(button(HomeScene::kStoreTag)));
    ASSERT_TRUE(tapNode(button(HomeScene::kDailyRewardsTag)));
    EXPECT_EQ(opened, (std::vector<std::string>{"store", "daily rewards"}));
    ASSERT_TRUE(tapNode(button(HomeScene::kRateTag)));
    EXPECT_EQ(host().callsOf("rateApp").size(), 1u);
    // The three taps above leave a single click between them.
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});

    // More apps goes over the home screen; coming back prepares the puzzle screen again and lets the first
    // prepared one go.
    eng::RefPtr<eng::Scene> first = h->getPreparedGameScene();
    ASSERT_TRUE(first);
    ASSERT_TRUE(tapNode(button(HomeScene::kMoreAppsTag)));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});
    frames(1);
    ASSERT_TRUE(moreApps());
    pressBack();
    frames(1);
    ASSERT_EQ(home(), h);
    // Preparation starts anew when the home screen is uncovered, so the full delay has to pass
    // again.
    advance(HomeScene::kPrepareDelay);
    ASSERT_TRUE(h->getPreparedGameScene());
    EXPECT_NE(h->getPreparedGameScene(), first.get());
    // The one remaining reference is this test's own; a higher count would mean that something
    // else still keeps the scene.
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the first prepared puzzle screen is still held";
}

TEST_F(Home, BackClosesAnOpenDialogFirstThenEndsTheGame) {
    // storeDialog is a plain function pointer, so this lambda cannot capture anything.
    storeDialog = [](eng::LayerColor* host) -> ZDialog* { return ProbeDialog::createDialog(host); };
    HomeScene* h = openHome();
    ASSERT_TRUE(h);
    ASSERT_TRUE(tapNode(button(HomeScene::kStoreTag)));
    advance(0.3);
    auto* dialog = dynamic_cast<ProbeDialog*>(h->getDialogHost()->getChildren().back());
    ASSERT_TRUE(dialog);
    takeSounds();
    pressBack();
    // Read before time moves on: the dialog pointer holds no reference, and the host has dropped
    // the dialog 0.3 s later.
    EXPECT_EQ(dialog->dismissals, 1);
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    advance(0.3);
    EXPECT_TRUE(h->getDialogHost()->getChildren().empty());
    // Discards what was played up to here, so the click checked below belongs to the second back
    // press.
    takeSounds();

    pressBack();
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});
}

TEST_F(Home, PlayWithEveryPuzzleSolvedOpensTheCompletedScreen) {
    eng::Scene* completed = nullptr;
    // A bare scene stands in for the completed screen, and the assignment keeps its pointer for
    // the comparison after the slide.
    PlayLinks::get().gameCompletedScene = [&completed] { return completed = eng::Scene::create(); };
    ZGame::getInstance()->setIndex(1600);
    ASSERT_TRUE(openHome());
    ASSERT_TRUE(tapNode(button(HomeScene::kPlayTag)));
    advance(0.25);
    EXPECT_EQ(runningScene(), completed);
    // The lambda refers to a local variable of this test, so it must not stay installed after the
    // test ends.
    PlayLinks::get().gameCompletedScene = nullptr;
}

TEST_F(Home, PuzzleScreenComesBackThroughItsPreparedHomeScreen) {
    // The second pass goes on in the same launched game, with openHome running a new home screen
    // over what the first pass left.
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "back button");
        ASSERT_TRUE(openHome());
        ASSERT_TRUE(playFromHome());
        GameScene* s = screen();
        // Gives the puzzle screen time to prepare the home screen that both ways back lead to.
        advance(0.35);
        eng::RefPtr<eng::Scene> prepared = s->getPreparedHomeScene();
        ASSERT_TRUE(prepared);
        ASSERT_TRUE(dynamic_cast<HomeScene*>(prepared->getChildren().front()));
        if (byKey) {
            pressBack();
        } else {
            ASSERT_TRUE(tapNode(s->getRootLayer()->getChildByTag(GameScene::kBackTag)));
        }
        advance(0.25);  // the slide from the left
        EXPECT_EQ(runningScene(), prepared.get());
        ASSERT_TRUE(home());
        // And on to the puzzle again.
        advance(HomeScene::kPrepareDelay);
        // Succeeds only if the home screen that came back has prepared a puzzle screen of its own,
        // since playFromHome returns false without one.
        EXPECT_TRUE(playFromHome());
    }
}
