// The base screen layer on real screens in a headless run.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/GameServices.h"
#include "game/framework/FrameworkLinks.h"
#include "tests/framework/Probes.h"
#include "tests/support/GameFixture.h"

using eng::Vec2;

namespace {

class ZLayerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        runScene(ProbeScreen::createScene(&screen));
    }
    void TearDown() override {
        FrameworkLinks::get().storeDialog = {};
        GameFixture::TearDown();
    }
    ProbeScreen* screen = nullptr;
};

// A listener at a fixed priority that records the touches offered to it and claims none.
struct Witness {
    explicit Witness(int priority) {
        listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++began;
            return false;
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener,
                                                                                              priority);
    }
    ~Witness() { eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener); }
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener;
    int began = 0;
};

TEST_F(ZLayerTest, FrameCoversTheVisibleScreenWithATransparentDialogHost) {
    const float h = eng::Director::getInstance()->getVisibleSize().height;
    EXPECT_EQ(screen->getContentSize(), eng::Size(800, h));
    eng::LayerColor* host = screen->getDialogHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->getParent(), screen);
    EXPECT_EQ(host->getLocalZOrder(), 500);
    EXPECT_EQ(host->getOpacity(), 0);
    EXPECT_EQ(host->getColor(), eng::Color3B::BLACK);
    EXPECT_EQ(host->getBoundingBox(), eng::Rect(0, 0, 800, h));
    EXPECT_EQ(screen->target(), screen);
}

TEST_F(ZLayerTest, EarlierClickableWinsOverlapsWhateverTheDrawingOrder) {
    // The second button is drawn above the first, yet the list order decides.
    screen->addButton(1, {300, 600}, {200, 200}, 0);
    screen->addButton(2, {350, 600}, {200, 200}, 10);
    tap({340, 600});
    EXPECT_EQ(screen->clicks, std::vector<int>{1});
    tap({440, 600});  // only the second one
    EXPECT_EQ(screen->clicks, (std::vector<int>{1, 2}));
}

TEST_F(ZLayerTest, OnlyTheBeginAndEndOfATouchCount) {
    screen->addButton(1, {400, 600}, {200, 100});
    touchDown({400, 600});
    touchMove({700, 100});
    touchMove({420, 610});
    touchUp({410, 590});
    EXPECT_EQ(screen->clicks, std::vector<int>{1});

    // Ending outside clears the pressed node and clicks nothing.
    touchDown({400, 600});
    EXPECT_NE(screen->pressed(), nullptr);
    touchUp({400, 200});
    EXPECT_EQ(screen->clicks, std::vector<int>{1});
    EXPECT_EQ(screen->pressed(), nullptr);

    // Starting outside is not claimed: it does not click even when it ends on the button.
    touchDown({100, 100});
    touchUp({400, 600});
    EXPECT_EQ(screen->clicks, std::vector<int>{1});
}

TEST_F(ZLayerTest, ClickablesOfAMovedContentLayerAreHitWhereTheyAreDrawn) {
    // A content layer moved and scaled, as a side menu slides the screen's content.
    auto* content = eng::Layer::create();
    content->setPosition(-300, 100);
    content->setScale(0.5f);
    screen->addChild(content);
    screen->addButton(4, {800, 400}, {100, 100}, 0, content);  // drawn centred on (100, 300)
    tap({800, 400});
    EXPECT_TRUE(screen->clicks.empty());
    tap({100, 300});
    EXPECT_EQ(screen->clicks, std::vector<int>{4});
}

TEST_F(ZLayerTest, ListenerOrderAndAnOpenDialogBlockingTheScreen) {
    screen->addButton(1, {400, 300}, {200, 100});
    Witness screenOwn(19), later(21);

    tap({400, 300});  // 19 is asked first; the base layer at 20 claims and swallows
    EXPECT_EQ(screenOwn.began, 1);
    EXPECT_EQ(later.began, 0);
    EXPECT_EQ(screen->clicks.size(), 1u);

    tap({700, 1200});  // on no clickable: not claimed, so it travels on
    EXPECT_EQ(screenOwn.began, 2);
    EXPECT_EQ(later.began, 1);

    auto* dialog = ProbeDialog::createDialog(screen->getDialogHost());
    ASSERT_NE(dialog, nullptr);
    frames(1);
    // Attached but never shown: still modal.
    tap({400, 300});
    EXPECT_EQ(screenOwn.began, 2);
    EXPECT_EQ(later.began, 1);
    EXPECT_EQ(screen->clicks.size(), 1u);

    dialog->show();
    advance(0.5);
    tap({400, 300});
    tap({700, 1200});
    EXPECT_EQ(screenOwn.began, 2);
    EXPECT_EQ(later.began, 1);
    EXPECT_EQ(screen->clicks.size(), 1u);

    dialog->hide();
    advance(0.5);
    tap({400, 300});
    EXPECT_EQ(screenOwn.began, 3);
    EXPECT_EQ(screen->clicks.size(), 2u);
}

TEST_F(ZLayerTest, BackKeyDismissesOnlyTheTopDialog) {
    pressBack();
    EXPECT_EQ(screen->backs, 1);

    eng::RefPtr<ProbeDialog> first = ProbeDialog::createDialog(screen->getDialogHost());
    first->show();
    eng::RefPtr<ProbeDialog> second = ProbeDialog::createDialog(screen->getDialogHost());
    second->show();
    advance(0.5);
    EXPECT_EQ(first->getParent(), nullptr);  // replaced when the second one opened

    pressBack();
    EXPECT_EQ(second->dismissals, 1);
    EXPECT_EQ(first->dismissals, 0);
    EXPECT_EQ(screen->backs, 1);
    // Back again while it is still closing: dismiss runs, its hide refuses, nothing else happens.
    pressBack();
    EXPECT_EQ(second->dismissals, 2);
    EXPECT_EQ(screen->backs, 1);
    advance(0.5);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(second->didHide, 1);

    pressBack();
    EXPECT_EQ(screen->backs, 2);
}

TEST_F(ZLayerTest, BackKeyReachesTheScreenWhenTheHostsLastChildIsNotADialog) {
    eng::RefPtr<ProbeDialog> dialog = ProbeDialog::createDialog(screen->getDialogHost());
    dialog->show();
    advance(0.5);
    // Something else laid over the dialog on the host, like a picture preview.
    screen->getDialogHost()->addChild(eng::Node::create());
    pressBack();
    EXPECT_EQ(screen->backs, 1);
    EXPECT_EQ(dialog->dismissals, 0);
    EXPECT_TRUE(dialog->isShown());
}

TEST_F(ZLayerTest, BannerBarToggles) {
    screen->showBannerBlackBar(0, 0);
    EXPECT_EQ(screen->getBannerBar(), nullptr);

    screen->showBannerBlackBar(7, 120);
    eng::LayerColor* bar = screen->getBannerBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), screen);
    EXPECT_EQ(bar->getLocalZOrder(), 1000);
    EXPECT_EQ(bar->getBoundingBox(), eng::Rect(0, 0, 800, 120));
    EXPECT_EQ(bar->getColor(), eng::Color3B::BLACK);
    EXPECT_EQ(bar->getOpacity(), 255);

    screen->showBannerBlackBar(0, 120);  // a second positive height removes it
    EXPECT_EQ(screen->getBannerBar(), nullptr);
    EXPECT_EQ(bar->getParent(), nullptr);
    screen->showBannerBlackBar(0, 90);
    ASSERT_NE(screen->getBannerBar(), nullptr);
    EXPECT_EQ(screen->getBannerBar()->getContentSize(), eng::Size(800, 90));
    screen->showBannerBlackBar(0, 0);  // zero with a bar shown removes it too
    EXPECT_EQ(screen->getBannerBar(), nullptr);
    EXPECT_EQ(screen->getDialogHost()->getParent(), screen);
}

TEST_F(ZLayerTest, TheHostsBannerCallbackTogglesTheBarOfTheRunningScreen) {
    const float h = eng::Director::getInstance()->getVisibleSize().height;
    const int expected = bannerBarHeight(150, 1920, h);  // 1080 × 1920 frame
    handleBannerAdLoaded(0, 150);
    ASSERT_NE(screen->getBannerBar(), nullptr);
    EXPECT_EQ(screen->getBannerBar()->getContentSize(), eng::Size(800, static_cast<float>(expected)));
    handleBannerAdLoaded(0, 150);
    EXPECT_EQ(screen->getBannerBar(), nullptr);

    // A running scene whose "z_layer" is not a screen is left alone.
    auto* scene = eng::Scene::create();
    auto* plain = eng::Layer::create();
    plain->setName("z_layer");
    scene->addChild(plain);
    runScene(scene);
    handleBannerAdLoaded(0, 150);
    EXPECT_EQ(plain->getChildrenCount(), 0u);
}

TEST_F(ZLayerTest, EventsReachOnNewCustomEventByValue) {
    GameServices::get().sendCustomEvent("EVENT_CHECK_KEY_STATUS");
    std::string name = "EVENT_COINS_UPDATED";
    GameServices::get().sendCustomEvent(name);
    name = "changed after the dispatch";
    EXPECT_EQ(screen->events, (std::vector<std::string>{"EVENT_CHECK_KEY_STATUS", "EVENT_COINS_UPDATED"}));

    // An event on the channel without a name is dropped by the screen and by an open dialog alike.
    eng::RefPtr<ProbeDialog> dialog = ProbeDialog::createDialog(screen->getDialogHost());
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        GameServices::CUSTOM_EVENT_CHANNEL, nullptr);
    EXPECT_EQ(screen->events.size(), 2u);
    EXPECT_TRUE(dialog->events.empty());
}

TEST_F(ZLayerTest, HostedDialogEventsOpenTheirDialogAndAreNotPassedOn) {
    // Without a factory: logged, nothing opens, nothing is passed on.
    // Every hosted dialog uninstalled: a fresh set of links.
    FrameworkLinks::get() = FrameworkLinks();
    for (const char* name : {"EVENT_SHOW_DAILY_REWARDS", "EVENT_SHOW_STORE_DIALOG", "EVENT_DATA_SETTINGS"}) {
        GameServices::get().sendCustomEvent(name);
    }
    EXPECT_TRUE(screen->events.empty());
    EXPECT_EQ(screen->getDialogHost()->getChildrenCount(), 0u);

    FrameworkLinks::get().storeDialog = [](eng::LayerColor* host) -> ZDialog* {
        return ProbeDialog::createDialog(host);
    };
    GameServices::get().sendCustomEvent("EVENT_SHOW_STORE_DIALOG");
    ASSERT_EQ(screen->getDialogHost()->getChildrenCount(), 1u);
    eng::RefPtr<ProbeDialog> first =
        dynamic_cast<ProbeDialog*>(screen->getDialogHost()->getChildren().back());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isShown());
    advance(0.5);

    // Asked again while open: a new one replaces it at once.
    GameServices::get().sendCustomEvent("EVENT_SHOW_STORE_DIALOG");
    ASSERT_EQ(screen->getDialogHost()->getChildrenCount(), 1u);
    EXPECT_NE(screen->getDialogHost()->getChildren().back(), first.get());
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(first->didHide, 0);
    EXPECT_TRUE(screen->events.empty());
    // The open dialog hears the events that follow its opening.
    auto* second = dynamic_cast<ProbeDialog*>(screen->getDialogHost()->getChildren().back());
    GameServices::get().sendCustomEvent("EVENT_HIDE_STORE_DIALOG");
    EXPECT_EQ(second->events, std::vector<std::string>{"EVENT_HIDE_STORE_DIALOG"});
}

TEST_F(ZLayerTest, AReplacedScreenHearsNothing) {
    screen->addButton(1, {400, 600}, {200, 200});
    eng::RefPtr<ProbeScreen> old = screen;
    ProbeScreen* next = nullptr;
    runScene(ProbeScreen::createScene(&next));
    next->addButton(2, {400, 600}, {200, 200});
    advance(0.1);

    GameServices::get().sendCustomEvent("EVENT_COINS_UPDATED");
    pressBack();
    tap({400, 600});
    EXPECT_TRUE(old->events.empty());
    EXPECT_EQ(old->backs, 0);
    EXPECT_TRUE(old->clicks.empty());
    EXPECT_EQ(next->events, std::vector<std::string>{"EVENT_COINS_UPDATED"});
    EXPECT_EQ(next->backs, 1);
    EXPECT_EQ(next->clicks, std::vector<int>{2});
}

}  // namespace
