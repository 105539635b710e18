/*
 * Tests the Director's frame loop: scene changes and their notifications, slide transitions,
 * input, screen coordinates, timing and teardown. Recording scenes write to a log held by the
 * fixture, and a test empties it with takeLog before the step it wants to examine. Scene changes
 * are requested first and take effect when the runner steps a frame, so most checks come in pairs
 * around a call to frames or advance. Slides last 0.2 s, which is 12 frames, and tests look at the
 * states before, during and after that span.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/Texture.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Transition.h"
#include "tests/engine/core/EngineTestSupport.h"

using namespace eng;
using engtest::RecordingScene;

namespace {

using Log = std::vector<std::string>;

class DirectorTest : public engtest::EngineTest {
protected:
    RecordingScene* scene(const std::string& name) { return RecordingScene::create(name, &log); }
    // Swapping leaves the log empty, so each comparison sees just the entries made since the
    // previous call.
    Log takeLog() {
        Log out;
        out.swap(log);
        return out;
    }
    // Lives in the fixture because scenes still alive at the end of a test may write to it while
    // TearDown destroys the Director.
    Log log;
};

TEST_F(DirectorTest, RunWithSceneEntersAtOnce) {
    RecordingScene* a = scene("A");
    // No frame is stepped here: the first scene starts inside the call, unlike the queued changes
    // tested below.
    director()->runWithScene(a);
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(takeLog(), (Log{"A:enter", "A:enterDone"}));
}

TEST_F(DirectorTest, ReplacePushAndPopApplyAtTheNextFrameInThisOrder) {
    RecordingScene* a = scene("A");
    director()->runWithScene(a);
    takeLog();

    RecordingScene* b = scene("B");
    director()->replaceScene(b);
    EXPECT_EQ(director()->getRunningScene(), a) << "not before the next frame";
    runner.frames(1);
    EXPECT_EQ(director()->getRunningScene(), b);
    // The old scene is fully gone before the new one enters, and cleanup comes with it because a
    // replaced scene does not return.
    EXPECT_EQ(takeLog(), (Log{"A:exitStart", "A:exit", "A:cleanup", "B:enter", "B:enterDone"}));

    RecordingScene* c = scene("C");
    director()->pushScene(c);
    runner.frames(1);
    EXPECT_EQ(director()->getSceneStackSize(), 2u);
    // B gets no cleanup when covered: it stays on the stack and must be able to enter again after
    // the pop.
    EXPECT_EQ(takeLog(), (Log{"B:exitStart", "B:exit", "C:enter", "C:enterDone"}));
    EXPECT_FALSE(b->isRunning());

    director()->popScene();
    runner.frames(1);
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    EXPECT_EQ(takeLog(), (Log{"C:exitStart", "C:exit", "C:cleanup", "B:enter", "B:enterDone"}));
}

// A screen that starts afresh over pushed ones releases them all: nothing covered stays on the stack.
TEST_F(DirectorTest, ReplacingTheStackCleansUpTheCoveredScenesAndReplacesTheRunningOne) {
    RecordingScene* a = scene("A");
    director()->runWithScene(a);
    director()->pushScene(scene("B"));
    runner.frames(1);
    takeLog();

    // Keeps A alive past its release by the stack, so that it can still be examined. A count of 1
    // at the end means this is the last reference.
    RefPtr<RecordingScene> keptA(a);
    director()->replaceSceneStack(scene("C"));
    runner.frames(1);
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    // A had already exited when B was pushed, so it gets cleanup alone, ahead of B's full exit.
    EXPECT_EQ(takeLog(), (Log{"A:cleanup", "B:exitStart", "B:exit", "B:cleanup", "C:enter", "C:enterDone"}));
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(a->getReferenceCount(), 1u) << "released by the stack";
}

TEST_F(DirectorTest, SlideInTransitionNotifiesInThisOrderAndTakesItsFrames) {
    struct Case {
        bool fromRight;
        // One of twelve frames has passed, so 11/12 of the 800-point width is left: about 733 from
        // the right, or -733 from the left.
        float firstFrameInX;  // the incoming scene after the transition's first frame
    } cases[] = {{true, 800.0f * 11 / 12}, {false, -800.0f * 11 / 12}};
    for (const auto& c : cases) {
        // Each direction needs a fresh Director, so that frame numbers count from 0 again. The log
        // is cleared afterwards because the last case's scenes may write to it while being
        // destroyed.
        Director::destroyInstance();
        log.clear();
        director()->setDesignResolutionSize(800, 1200);
        RecordingScene* a = scene("A");
        director()->runWithScene(a);
        RecordingScene* b = scene("B");
        // A timer of the incoming scene counts from the transition's first frame.
        uint64_t bTimerFrame = 0;
        b->scheduleOnce([&](float) { bTimerFrame = director()->getFrameCount(); }, 0.35f, "init-game");
        takeLog();

        director()->replaceScene(TransitionSlideIn::create(0.2f, b, c.fromRight));
        runner.frames(1);
        // Both scenes are live during the slide: A has begun to leave but has not exited, and B
        // has entered but is not told that the transition is over.
        EXPECT_EQ(takeLog(), (Log{"A:exitStart", "B:enter"}));
        EXPECT_NE(director()->getRunningScene(), b);
        EXPECT_NEAR(b->getPositionX(), c.firstFrameInX, 1e-3);
        // The two scenes stay one width apart: with B at 733, A is at about -67.
        EXPECT_NEAR(a->getPositionX(), c.firstFrameInX - (c.fromRight ? 800 : -800), 1e-3);
        EXPECT_TRUE(a->isRunning());
        EXPECT_TRUE(b->isRunning());

        runner.frames(10);
        EXPECT_TRUE(takeLog().empty());
        runner.frames(1);  // the 12th frame of 0.2 s
        EXPECT_EQ(takeLog(), (Log{"A:exit", "A:cleanup", "B:enterDone"}));
        EXPECT_EQ(director()->getRunningScene(), b);
        EXPECT_EQ(b->getPosition(), Vec2::ZERO);
        EXPECT_EQ(director()->getSceneStackSize(), 1u);
        runner.advance(1);
        // 0.35 s is 21 frames, counted from B's entry in frame 1. A timer held back until the
        // slide ended would fire about 12 frames later.
        EXPECT_EQ(bTimerFrame, 21u);
    }
}

TEST_F(DirectorTest, TheOutgoingSceneIsFreedAfterATransition) {
    // Taken before either scene exists, so the final difference covers everything the two scenes
    // and the transition created.
    const std::size_t live = Ref::liveCount();
    director()->runWithScene(Scene::create());
    Scene* b = Scene::create();
    b->addChild(Node::create());
    director()->replaceScene(TransitionSlideIn::create(0.2f, b, true));
    // Runs one frame beyond the twelve that the slide takes.
    runner.frames(13);
    // Left alive: B and its child.
    EXPECT_EQ(Ref::liveCount(), live + 2);
}

TEST_F(DirectorTest, TouchesAndKeysReachNobodyDuringATransition) {
    director()->runWithScene(Scene::create());
    Scene* b = Scene::create();
    Node* button = Node::create();
    b->addChild(button);
    int nodeTaps = 0, screenTaps = 0, keys = 0, events = 0;
    EventDispatcher* dispatcher = director()->getEventDispatcher();
    auto* l = EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and returns true, which claims it. The other touch
    // listener returns false, so it counts touches without claiming them.
    l->onTouchBegan = [&](Touch*, Event*) { return ++nodeTaps, true; };
    dispatcher->addEventListenerWithSceneGraphPriority(l, button);
    // The leaving screen's own listeners stay registered until its onExit, in the transition's last frame.
    auto* screen = EventListenerTouchOneByOne::create();
    screen->onTouchBegan = [&](Touch*, Event*) { return ++screenTaps, false; };
    dispatcher->addEventListenerWithFixedPriority(screen, 20);
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
    dispatcher->addEventListenerWithFixedPriority(k, 1);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("E", [&](EventCustom*) { ++events; }), 1);

    director()->replaceScene(TransitionSlideIn::create(0.2f, b, false));
    // Half of the twelve frames, so the input below arrives in the middle of the slide.
    runner.frames(6);
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_FALSE(runner.touchDown({1, 1}));
    runner.touchUp({1, 1});
    runner.keyBack();
    // Custom events are not held back: events must reach 1 while the touch and key counters stay
    // at 0.
    dispatcher->dispatchCustomEvent("E");
    EXPECT_EQ(nodeTaps + screenTaps + keys, 0);
    EXPECT_EQ(events, 1);

    runner.frames(6);
    EXPECT_FALSE(director()->isInTransition());
    // The same point is now claimed by the button's listener. That claim does not keep the touch
    // from the other listener, as both counters reach 1.
    EXPECT_TRUE(runner.touchDown({1, 1}));
    runner.keyBack();
    EXPECT_EQ(nodeTaps, 1);
    EXPECT_EQ(screenTaps, 1);
    EXPECT_EQ(keys, 1);
}

TEST_F(DirectorTest, AReplaceDuringATransitionFinishesItFirst) {
    director()->runWithScene(scene("A"));
    director()->replaceScene(TransitionSlideIn::create(0.2f, scene("B"), true));
    // Three of twelve frames, so the slide is far from done when the next replace is requested.
    runner.frames(3);
    takeLog();
    RecordingScene* c = scene("C");
    director()->replaceScene(c);
    runner.frames(1);
    // The slide is cut short but not skipped: A still exits and is cleaned up, and B gets its
    // enterDone before it leaves in turn. All of it happens in one frame.
    EXPECT_EQ(takeLog(), (Log{"A:exit", "A:cleanup", "B:enterDone", "B:exitStart", "B:exit", "B:cleanup",
                              "C:enter", "C:enterDone"}));
    EXPECT_EQ(director()->getRunningScene(), c);
}

TEST_F(DirectorTest, PoppingTheLastSceneOrEndingStopsTheLoop) {
    RecordingScene* a = scene("A");
    director()->runWithScene(a);
    takeLog();
    director()->popScene();
    runner.frames(1);
    EXPECT_EQ(takeLog(), (Log{"A:exitStart", "A:exit", "A:cleanup"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_FALSE(director()->isAnimationRunning());
    const uint64_t frames = director()->getFrameCount();
    // After the end, frames no longer count, so the runner can keep going without effect.
    runner.frames(5);
    EXPECT_EQ(director()->getFrameCount(), frames);

    // A new run can start after an end; end() itself is immediate.
    RecordingScene* b = scene("B");
    director()->runWithScene(b);
    takeLog();
    director()->end();
    EXPECT_EQ(takeLog(), (Log{"B:exitStart", "B:exit", "B:cleanup"}));
    EXPECT_FALSE(b->isRunning());
}

TEST_F(DirectorTest, StoppedAnimationStepsNothing) {
    director()->runWithScene(Scene::create());
    int calls = 0;
    int target = 0;
    // The address of the local int serves as the timer's target. With interval 0 and endless
    // repeat, the callback runs once per frame.
    director()->getScheduler()->schedule([&](float) { ++calls; }, &target, "t", 0, Scheduler::REPEAT_FOREVER,
                                         0, false);
    runner.frames(2);
    director()->stopAnimation();
    // Asks for 60 more frames, yet neither the timer, the frame count nor the total time may move.
    runner.advance(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(director()->getFrameCount(), 2u);
    EXPECT_NEAR(director()->getTotalTime(), 2.0 / 60, 1e-12);
    director()->startAnimation();
    runner.frames(1);
    // The stopped second is not made up for: the first frame after the restart adds one call.
    EXPECT_EQ(calls, 3);
}

TEST_F(DirectorTest, AFrameRunsHooksThenTimersThenActionsThenDrawsThenDrainsThePool) {
    Scene* s = Scene::create();
    director()->runWithScene(s);
    std::vector<std::string> order;
    director()->addFrameStartHook([&] { order.push_back("hook"); });
    int target = 0;
    director()->getScheduler()->schedule([&](float) { order.push_back("timer"); }, &target, "t", 0, 0, 0,
                                         false);
    Node* n = Node::create();
    s->addChild(n);
    n->runAction(CallFunc::create([&] { order.push_back("action"); }));
    // Notes the moment drawing begins. Its beginFrame replaces the recording one, so batches are
    // not cleared here.
    struct OrderRenderer : engtest::RecordingRenderer {
        std::vector<std::string>* order;
        void beginFrame() override { order->push_back("draw"); }
    } renderer;
    renderer.order = &order;
    director()->setRenderer(&renderer);
    const std::size_t live = Ref::liveCount();
    Node::create();  // autoreleased and never retained
    EXPECT_EQ(Ref::liveCount(), live + 1);
    runner.frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"hook", "timer", "action", "draw"}));
    // The unowned node has to be gone by the end of the frame. The check is not an equality
    // because other objects, such as the finished action, may be freed in the same frame.
    EXPECT_LT(Ref::liveCount(), live + 1);
    // The renderer is a local of this test, while the Director lives until TearDown, so the
    // pointer must be taken back first.
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, DesignResolutionWithExactFit) {
    // Frame pixels count down from the top left and design points up from the bottom left, with a
    // scale per axis. In the last case x is 768 * 800 / 1536 = 400, and y is (2048 - 512) * 1064 /
    // 2048 = 798.
    struct Case {
        Size frame, design;
        Vec2 framePixel, designPoint;
    } cases[] = {
        {{1080, 1920}, {800, 1416}, {0, 0}, {0, 1416}},
        {{1080, 1920}, {800, 1416}, {1080, 1920}, {800, 0}},
        {{1080, 1920}, {800, 1416}, {540, 960}, {400, 708}},
        {{1536, 2048}, {800, 1064}, {768, 512}, {400, 798}},
    };
    for (const auto& c : cases) {
        director()->setFrameSize(c.frame);
        director()->setDesignResolutionSize(c.design.width, c.design.height);
        EXPECT_EQ(director()->getVisibleSize(), c.design);
        EXPECT_EQ(director()->getVisibleOrigin(), Vec2::ZERO);
        EXPECT_FLOAT_EQ(director()->getScaleX(), c.frame.width / c.design.width);
        EXPECT_FLOAT_EQ(director()->getScaleY(), c.frame.height / c.design.height);
        EXPECT_TRUE(engtest::near(director()->convertFrameToDesign(c.framePixel), c.designPoint));
    }
    director()->setDesignResolutionSize(0, 100);  // refused
    // A zero width leaves the size from the last case in force; a zero scale factor below is
    // ignored in the same way.
    EXPECT_EQ(director()->getDesignResolutionSize(), Size(800, 1064));
    director()->setContentScaleFactor(2);
    EXPECT_EQ(director()->getContentScaleFactor(), 2);
    director()->setContentScaleFactor(0);
    EXPECT_EQ(director()->getContentScaleFactor(), 2);
}

TEST_F(DirectorTest, FrameTouchesArriveInDesignPoints) {
    director()->setFrameSize({1080, 1920});
    director()->setDesignResolutionSize(800, 1416);
    director()->runWithScene(Scene::create());
    Vec2 began, ended;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) { return began = t->getLocation(), true; };
    l->onTouchEnded = [&](Touch* t, Event*) { ended = t->getLocation(); };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    // The centre of the frame maps to the centre of the design area, and the bottom left pixel
    // corner, {0, 1920}, to the origin.
    EXPECT_TRUE(director()->handleFrameTouch(TouchPhase::Began, {540, 960}));
    director()->handleFrameTouch(TouchPhase::Ended, {0, 1920});
    EXPECT_TRUE(engtest::near(began, {400, 708}));
    EXPECT_TRUE(engtest::near(ended, {0, 0}));
}

TEST_F(DirectorTest, HeadlessAdvanceRunsRoundedFramesOfASixtiethOfASecond) {
    struct Case {
        double seconds;
        int64_t frames;
    } cases[] = {{0.2, 12}, {3.0, 180}, {0.35, 21}, {0.001, 0}, {0.009, 1}, {-1, 0}, {NAN, 0}};
    // Seconds times 60 are rounded to the nearest frame: 0.009 s is 0.54 and runs one, 0.001 s is
    // 0.06 and runs none. Negative and NaN durations run none. No scene is started, so frames
    // count without one.
    for (const auto& c : cases) {
        const uint64_t before = director()->getFrameCount();
        EXPECT_EQ(runner.advance(c.seconds), c.frames) << c.seconds;
        EXPECT_EQ(director()->getFrameCount() - before, static_cast<uint64_t>(c.frames)) << c.seconds;
    }
}

TEST_F(DirectorTest, DestroyingTheDirectorMidRunFreesEverything) {
    // The fixture checks that no Ref outlives the Director.
    director()->runWithScene(Scene::create());
    Scene* b = Scene::create();
    Node* n = Node::create();
    b->addChild(n);
    // An endless action and a listener bound to the node add references that have to be undone
    // while both are still active.
    n->runAction(
        RepeatForever::create(Sequence::create({MoveBy::create(0.1f, {1, 0}), DelayTime::create(0.1f)})));
    auto* l = EventListenerCustom::create("E", [](EventCustom*) {});
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    director()->replaceScene(TransitionSlideIn::create(0.2f, b, true));
    director()->pushScene(Scene::create());
    // Stops three frames in, with no checks of its own: TearDown then destroys the Director in
    // whatever state the replace and push have left it.
    runner.frames(3);
}

}  // namespace

TEST_F(DirectorTest, PicturesLoadedInTheBackgroundArriveAtTheNextFrameStart) {
    FileUtils::getInstance()->setSearchPaths({PICTURO_FIXTURES_DIR});
    // Makes the frame wait for decoding, so that a single frame is enough for the picture to
    // arrive, however slow the background work is.
    director()->setWaitForPictureDecodes(true);
    std::vector<std::string> order;
    director()->addFrameStartHook([&] { order.push_back("hook"); });
    Texture* delivered = nullptr;
    // The callback writes to locals, so it has to run before the test returns. It must not run
    // inside this call either: delivered is still null right after it.
    TextureCache::getInstance()->addImageAsync("red.png", [&](Texture* t) {
        delivered = t;
        order.push_back("picture");
    });
    EXPECT_EQ(delivered, nullptr);
    HeadlessRunner().frames(1);
    ASSERT_NE(delivered, nullptr);
    EXPECT_GT(delivered->getPixelsWide(), 0);
    // Finished pictures are handed over before the frame-start hooks run, so a hook can already
    // use them.
    EXPECT_EQ(order, (std::vector<std::string>{"picture", "hook"}));
    // Neither the loaded picture nor the search path set above should carry over into later tests.
    TextureCache::destroyInstance();
    FileUtils::destroyInstance();
}
