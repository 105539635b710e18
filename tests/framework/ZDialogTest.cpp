// The modal dialog base on a real screen in a headless run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/scene/NineSliceSprite.h"
#include "game/core/ZGame.h"
#include "tests/framework/Probes.h"
#include "tests/support/GameFixture.h"

using eng::Vec2;

namespace {

const std::string kShow = "sounds/Guess_Window_Appear.mp3";
const std::string kHide = "sounds/Window_Disappear.mp3";

class ZDialogTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        runScene(ProbeScreen::createScene(&screen));
        takeSounds();
    }
    eng::LayerColor* host() const { return screen->getDialogHost(); }
    // A point on the screen in the dialog's panel coordinates.
    Vec2 onPanel(ZDialog* d, Vec2 p) const { return d->getPanel()->convertToWorldSpace(p); }

    ProbeScreen* screen = nullptr;
};

TEST_F(ZDialogTest, CreatedDialogSitsInvisibleOnTopOfItsHost) {
    host()->addChild(eng::Node::create());
    eng::RefPtr<ProbeDialog> d = ProbeDialog::createDialog(host());
    ASSERT_TRUE(d);
    EXPECT_EQ(host()->getChildren().back(), d.get());
    EXPECT_EQ(d->getDialogHost(), host());
    EXPECT_EQ(d->getBoundingBox(), eng::Rect({0, 0}, host()->getContentSize()));
    eng::NineSliceSprite* panel = d->getPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), d.get());
    EXPECT_EQ(panel->getContentSize(), eng::Size(820, 1080));
    EXPECT_EQ(panel->getScale(), 0.0f);
    EXPECT_EQ(panel->getPosition(), Vec2(400, host()->getContentSize().height / 2));
    EXPECT_FALSE(d->isShown());
    advance(1);
    EXPECT_EQ(panel->getScale(), 0.0f);
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_FALSE(d->hide());
}

// At scale 0 the panel covers no point of the screen, so no tap can reach its buttons; in particular
// not a tap at the screen point whose coordinates equal the button's panel coordinates.
TEST_F(ZDialogTest, APanelAtScaleZeroHasNothingToTap) {
    screen->addButton(1, ProbeDialog::kButtonCentre, {300, 300});
    eng::RefPtr<ProbeDialog> d = ProbeDialog::createDialog(host());
    frames(1);
    tap(ProbeDialog::kButtonCentre);
    EXPECT_TRUE(d->clicks.empty());
    EXPECT_TRUE(screen->clicks.empty());  // still swallowed
    // Shown, but the pop-in has not stepped yet.
    d->show();
    tap(ProbeDialog::kButtonCentre);
    EXPECT_TRUE(d->clicks.empty());
    advance(0.5);
    tap(onPanel(d, ProbeDialog::kButtonCentre));
    EXPECT_EQ(d->clicks, std::vector<int>{ProbeDialog::kButtonTag});
    EXPECT_TRUE(screen->clicks.empty());
}

TEST_F(ZDialogTest, ShowPopsInAndDarkensTheHost) {
    eng::RefPtr<ProbeDialog> d = ProbeDialog::createDialog(host());
    const float s = d->shownScale();
    ASSERT_TRUE(d->show());
    EXPECT_TRUE(d->isShown());
    EXPECT_FALSE(d->show());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kShow});

    std::vector<float> scale, opacity;
    for (int i = 0; i < 16; ++i) {
        frames(1);
        scale.push_back(d->getPanel()->getScale());
        opacity.push_back(host()->getOpacity());
    }
    // Linear growth to 1.15 × s over 0.16 s: 9 frames = 0.15 s.
    EXPECT_NEAR(scale[8], 1.15f * s * (0.15f / 0.16f), 1e-3);
    const float peak = *std::max_element(scale.begin(), scale.end());
    EXPECT_GT(peak, 1.12f * s);
    EXPECT_LE(peak, 1.15f * s + 1e-5f);
    // Settled on s at 0.21 s: not at frame 12 (0.2 s), exactly from frame 13 on.
    EXPECT_GT(scale[11], s + 1e-3f);
    EXPECT_EQ(scale[12], s);
    EXPECT_EQ(scale[15], s);
    // The host fades to 175 in 0.25 s (15 frames).
    EXPECT_LT(opacity[13], 175);
    EXPECT_GT(opacity[13], 150);
    EXPECT_EQ(opacity[14], 175);
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(ZDialogTest, HidePopsOutThenCallsBackAndRemovesItself) {
    eng::RefPtr<ProbeDialog> d = ProbeDialog::createDialog(host());
    d->show();
    advance(0.5);
    takeSounds();

    ASSERT_TRUE(d->hide());
    EXPECT_FALSE(d->isShown());
    EXPECT_FALSE(d->hide());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kHide});
    frames(11);
    EXPECT_GT(d->getPanel()->getScale(), 0.0f);
    EXPECT_GT(host()->getOpacity(), 0);
    EXPECT_EQ(d->getParent(), host());
    EXPECT_EQ(d->didHide, 0);
    frames(1);  // 0.2 s
    EXPECT_EQ(d->getPanel()->getScale(), 0.0f);
    EXPECT_EQ(host()->getOpacity(), 0);
    EXPECT_EQ(d->didHide, 1);
    EXPECT_TRUE(d->attachedAtDidHide);
    EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_FALSE(d->isRunning());
    advance(0.5);
    EXPECT_EQ(d->didHide, 1);
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(ZDialogTest, OpeningAndClosingInterruptEachOther) {
    eng::RefPtr<ProbeDialog> d = ProbeDialog::createDialog(host());
    d->show();
    frames(3);
    d->hide();  // during the pop-in: it shrinks from where it was, and is gone 0.2 s later
    float last = d->getPanel()->getScale();
    for (int i = 0; i < 11; ++i) {
        frames(1);
        EXPECT_LT(d->getPanel()->getScale(), last);
        last = d->getPanel()->getScale();
    }
    EXPECT_EQ(d->getParent(), host());
    frames(1);
    EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_EQ(d->didHide, 1);

    // Shown again while closing: it stays open.
    eng::RefPtr<ProbeDialog> again = ProbeDialog::createDialog(host());
    again->show();
    advance(0.5);
    again->hide();
    frames(6);
    takeSounds();
    EXPECT_TRUE(again->show());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kShow});
    advance(1);
    EXPECT_EQ(again->getParent(), host());
    EXPECT_EQ(again->didHide, 0);
    EXPECT_EQ(again->getPanel()->getScale(), again->shownScale());
    EXPECT_EQ(host()->getOpacity(), 175);
}

TEST_F(ZDialogTest, SoundOffIsSilentButAnimates) {
    ZGame::getInstance()->setSoundEnabled(false);
    eng::RefPtr<ProbeDialog> d = ProbeDialog::createDialog(host());
    d->show();
    advance(0.5);
    EXPECT_EQ(d->getPanel()->getScale(), d->shownScale());
    EXPECT_EQ(host()->getOpacity(), 175);
    d->hide();
    advance(0.5);
    EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_EQ(d->didHide, 1);
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(ZDialogTest, ASecondDialogReplacesTheFirstAtOnce) {
    eng::RefPtr<ProbeDialog> first = ProbeDialog::createDialog(host());
    first->show();
    frames(6);  // the host is half way to 175
    const int midway = host()->getOpacity();
    ASSERT_GT(midway, 0);
    ASSERT_LT(midway, 175);
    takeSounds();

    eng::RefPtr<ProbeDialog> second = ProbeDialog::createDialog(host());
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_FALSE(first->isRunning());
    EXPECT_EQ(host()->getChildrenCount(), 1u);
    EXPECT_TRUE(takeSounds().empty());  // no closing sound
    second->show();
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kShow});
    // The darkening goes on from where it was, never back down.
    int last = host()->getOpacity();
    EXPECT_EQ(last, midway);
    for (int i = 0; i < 15; ++i) {
        frames(1);
        EXPECT_GE(host()->getOpacity(), last);
        last = host()->getOpacity();
    }
    EXPECT_EQ(last, 175);
    advance(1);
    EXPECT_EQ(first->didHide, 0);
    EXPECT_EQ(second->getPanel()->getScale(), second->shownScale());
}

// A button handler that opens another dialog and then closes its own (a price check opening the coin
// store, then the usual hide) must not lighten the host under the new dialog: the replaced one is closed.
TEST_F(ZDialogTest, AReplacedDialogIsClosedAndItsHideDoesNothing) {
    eng::RefPtr<ProbeDialog> first = ProbeDialog::createDialog(host());
    first->show();
    advance(0.5);
    eng::RefPtr<ProbeDialog> second;
    first->whenClicked = [&] {
        second = ProbeDialog::createDialog(host());
        second->show();
    };
    tap(onPanel(first, ProbeDialog::kButtonCentre));
    ASSERT_TRUE(second);
    takeSounds();
    EXPECT_FALSE(first->isShown());
    EXPECT_FALSE(first->hide());
    EXPECT_TRUE(takeSounds().empty());
    advance(1);
    EXPECT_EQ(host()->getOpacity(), 175);
    EXPECT_EQ(second->getParent(), host());
    EXPECT_EQ(first->didHide, 0);
}

TEST_F(ZDialogTest, ADialogOpenedWhileTheLastOneClosesKeepsTheHostDark) {
    eng::RefPtr<ProbeDialog> first = ProbeDialog::createDialog(host());
    first->show();
    advance(0.5);
    first->hide();
    frames(3);
    eng::RefPtr<ProbeDialog> second = ProbeDialog::createDialog(host());
    second->show();
    advance(1);
    EXPECT_EQ(first->didHide, 0);
    EXPECT_EQ(host()->getOpacity(), 175);
    EXPECT_EQ(second->getParent(), host());
}

TEST_F(ZDialogTest, TouchesGoToTheDialogOnlyAndAreSwallowedWhileClosing) {
    screen->addButton(1, {400, 300}, {300, 300});
    eng::RefPtr<ProbeDialog> d = ProbeDialog::createDialog(host());
    d->show();
    advance(0.5);

    tap(onPanel(d, ProbeDialog::kButtonCentre));
    EXPECT_EQ(d->clicks, std::vector<int>{ProbeDialog::kButtonTag});
    // Begun on the button, ended off it; begun off it, ended on it: neither clicks.
    touchDown(onPanel(d, ProbeDialog::kButtonCentre));
    touchUp(onPanel(d, {410, 900}));
    touchDown({10, 10});
    touchUp(onPanel(d, ProbeDialog::kButtonCentre));
    EXPECT_EQ(d->clicks.size(), 1u);
    tap({400, 300});  // the screen's button, outside the panel's button
    EXPECT_TRUE(screen->clicks.empty());

    d->hide();
    frames(6);
    tap({400, 300});
    EXPECT_TRUE(screen->clicks.empty());
    advance(0.2);
    ASSERT_EQ(d->getParent(), nullptr);
    tap({400, 300});
    EXPECT_EQ(screen->clicks, std::vector<int>{1});
    EXPECT_EQ(d->clicks.size(), 1u);
}

// A button that opens another dialog on the same host (a price check opening the coin store) removes
// the dialog whose onClick is still running; that dialog must live until its handler has returned.
TEST_F(ZDialogTest, ADialogReplacedFromItsOwnClickLivesUntilTheClickReturns) {
    ProbeDialog* first = ProbeDialog::createDialog(host());  // owned by the host alone after this frame
    first->show();
    advance(0.5);
    ProbeDialog* second = nullptr;
    first->whenClicked = [&] { second = ProbeDialog::createDialog(host()); };
    ProbeDialog::s_destroyedWhileClicking = false;
    tap(onPanel(first, ProbeDialog::kButtonCentre));
    EXPECT_FALSE(ProbeDialog::s_destroyedWhileClicking);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(host()->getChildrenCount(), 1u);
    EXPECT_EQ(host()->getChildren().back(), second);
    frames(1);  // the replaced dialog is gone by now, and nothing refers to it
}

TEST_F(ZDialogTest, OnlyTheAttachedDialogHearsEvents) {
    eng::RefPtr<ProbeDialog> d = ProbeDialog::createDialog(host());
    d->show();
    ZGame::getInstance()->sendCustomEvent("EVENT_EXPOSE_VIDEO");
    EXPECT_EQ(d->events, std::vector<std::string>{"EVENT_EXPOSE_VIDEO"});
    EXPECT_EQ(screen->events, std::vector<std::string>{"EVENT_EXPOSE_VIDEO"});
    d->hide();
    advance(0.5);
    ZGame::getInstance()->sendCustomEvent("EVENT_REMOVE_VIDEO");
    EXPECT_EQ(d->events.size(), 1u);
}

// One launch per screen type: the frame decides the type; the dialog and the screen pick their scale.
// The 820-point panel is wider than the 800-point screen at the full scale of types 0 and 1: there it
// is made smaller to fit with 20 points on each side; the smaller scales of the other types stand.
struct ScreenTypeCase {
    eng::Size frame;
    int screenType;
    float dialogScale;
    float layerScale;
    float shownScale;
};

class DialogScaleTest : public GameFixture, public ::testing::WithParamInterface<ScreenTypeCase> {
protected:
    Options options() const override {
        Options o;
        o.frame = GetParam().frame;
        return o;
    }
};

TEST_P(DialogScaleTest, PanelSettlesOnTheScaleOfTheScreenTypeWithinTheScreen) {
    const ScreenTypeCase& c = GetParam();
    ProbeScreen* screen = nullptr;
    runScene(ProbeScreen::createScene(&screen));
    ASSERT_EQ(ZGame::getInstance()->getScreenType(), c.screenType);
    EXPECT_EQ(screen->getLayerScale(), c.layerScale);
    EXPECT_EQ(ZLayer::scaleForScreenType(c.screenType), c.layerScale);

    eng::RefPtr<ProbeDialog> d = ProbeDialog::createDialog(screen->getDialogHost());
    EXPECT_EQ(d->getDialogScale(), c.dialogScale);
    EXPECT_FLOAT_EQ(d->shownScale(), c.shownScale);
    d->show();
    float peak = 0;
    for (int i = 0; i < 20; ++i) {
        frames(1);
        peak = std::max(peak, d->getPanel()->getScale());
    }
    EXPECT_FLOAT_EQ(d->getPanel()->getScale(), c.shownScale);
    EXPECT_LE(peak, 1.15f * c.shownScale + 1e-5f);
    EXPECT_GT(peak, 1.12f * c.shownScale);
    // The panel stays centred on the content area of every screen type, its sides and rounded corners
    // on the screen.
    const eng::Rect box = worldBox(d->getPanel());
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    EXPECT_NEAR(box.getMidX(), 400, 1e-3);
    EXPECT_NEAR(box.getMidY(), visible.height / 2, 1e-3);
    EXPECT_NEAR(box.size.width, 820 * c.shownScale, 1e-2);
    EXPECT_GE(box.getMinX(), 10 - 1e-3);
    EXPECT_LE(box.getMaxX(), visible.width - 10 + 1e-3);
}

// A dialog that gives its panel a size of its own is fitted by that size.
TEST_F(ZDialogTest, APanelOfItsOwnSizeIsFittedByThatSize) {
    eng::RefPtr<ProbeDialog> d = ProbeDialog::createDialog(host());
    d->getPanel()->setPreferredSize({700, 900});
    EXPECT_EQ(d->shownScale(), d->getDialogScale()) << "700 points fit the 800-point screen";
    d->getPanel()->setPreferredSize({1000, 900});
    EXPECT_FLOAT_EQ(d->shownScale(), 760.0f / 1000);
}

INSTANTIATE_TEST_SUITE_P(EveryScreenType, DialogScaleTest,
                         ::testing::Values(ScreenTypeCase{{1080, 2340}, 0, 1.0f, 1.0f, 760.0f / 820},
                                           ScreenTypeCase{{1080, 1920}, 1, 1.0f, 1.0f, 760.0f / 820},
                                           ScreenTypeCase{{720, 1280}, 1, 1.0f, 1.0f, 760.0f / 820},
                                           ScreenTypeCase{{1080, 1800}, 2, 0.95f, 0.975f, 0.95f},
                                           ScreenTypeCase{{1080, 1620}, 3, 0.85f, 0.95f, 0.85f},
                                           ScreenTypeCase{{1536, 2048}, 4, 0.78f, 0.86f, 0.78f}));

TEST(DialogScaleTable, OutOfRangeScreenTypesFallBackToOne) {
    EXPECT_EQ(ZDialog::scaleForScreenType(-1), 1.0f);
    EXPECT_EQ(ZDialog::scaleForScreenType(5), 1.0f);
    EXPECT_EQ(ZLayer::scaleForScreenType(99), 1.0f);
}

}  // namespace
