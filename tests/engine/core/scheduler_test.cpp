/*
 * Checks when scheduled callbacks fire, counted in frames of 1/60 second. A callback is registered
 * under a target and a key, frames are stepped, and the frame numbers or call counts are compared
 * with values worked out by hand. Table-driven tests destroy the director before each case, so
 * that frame numbers and timers start afresh. Plain integers serve as targets for the scheduler
 * itself, while the last two tests use nodes, whose timers depend on the running scene and on the
 * node's lifetime.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "tests/engine/core/EngineTestSupport.h"

using namespace eng;

namespace {

class SchedulerTest : public engtest::EngineTest {
protected:
    // Looked up on every call because some tests destroy the director; a stored pointer would then
    // refer to the old one.
    Scheduler* scheduler() { return director()->getScheduler(); }
    // Frame numbers (1-based) at which something happened, with a label.
    std::vector<std::pair<uint64_t, std::string>> calls;
    // The label is copied, but the frame number is read when the callback fires, so each entry
    // tells when it ran and not when it was requested.
    std::function<void(float)> recorder(const std::string& label) {
        return [this, label](float) { calls.emplace_back(director()->getFrameCount(), label); };
    }
    // Only its address matters, as the identity under which timers are filed.
    int target = 0;  // a plain, non-node target
};

using Calls = std::vector<std::pair<uint64_t, std::string>>;

// Half a second is 30 frames. A request after frame 18 restarts the wait, so the timer fires at 18
// + 30 = 48, but with the callback of the first request. Once A has fired at 30 the key is free,
// and B gets its own run at 36 + 30 = 66.
TEST_F(SchedulerTest, ASecondRequestUnderAPendingKeyRetimesItAndKeepsTheFirstCallback) {
    struct Request {
        uint64_t afterFrame;  // requested once this many frames have run
        std::string label;
    };
    struct Case {
        const char* what;
        std::vector<Request> requests;
        Calls expected;
    } cases[] = {
        {"one request", {{0, "A"}}, {{30, "A"}}},
        {"second within 0.5 s", {{0, "A"}, {18, "B"}}, {{48, "A"}}},
        {"second one frame before firing", {{0, "A"}, {29, "B"}}, {{59, "A"}}},
        {"three in a row", {{0, "A"}, {10, "B"}, {20, "C"}}, {{50, "A"}}},
        {"second after the first fired", {{0, "A"}, {36, "B"}}, {{30, "A"}, {66, "B"}}},
    };
    for (const auto& c : cases) {
        calls.clear();
        Director::destroyInstance();
        for (uint64_t frame = 0; frame < 120; ++frame) {
            // Requests are made before the step, so the loop index equals the number of frames
            // that have already run.
            for (const auto& r : c.requests)
                if (r.afterFrame == frame)
                    scheduler()->schedule(recorder(r.label), &target, "expose-hint", 0.5f, 0, 0, false);
            director()->step(1.0 / 60);
        }
        EXPECT_EQ(calls, c.expected) << c.what;
    }
}

// The repeat count is the number of runs after the first. A delay takes the place of the first
// interval: with 0.5 s delay and 1 s interval, the runs come at frames 30, 90 and 150.
TEST_F(SchedulerTest, IntervalRepeatAndDelay) {
    struct Case {
        const char* what;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<uint64_t> frames;
    } cases[] = {
        {"one-shot after its interval", 2.0f, 0, 0, {120}},
        {"one-shot after its delay", 0, 0, 0.35f, {21}},
        {"repeat 2 runs three times", 0.5f, 2, 0, {30, 60, 90}},
        {"delay then every interval", 1.0f, 2, 0.5f, {30, 90, 150}},
        {"zero interval is every frame", 0, 3, 0, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        calls.clear();
        Director::destroyInstance();
        scheduler()->schedule(recorder("x"), &target, "k", c.interval, c.repeat, c.delay, false);
        runner.frames(200);
        std::vector<uint64_t> frames;
        for (const auto& call : calls) frames.push_back(call.first);
        EXPECT_EQ(frames, c.frames) << c.what;
        // Once the last run is over, the key is no longer scheduled.
        EXPECT_FALSE(scheduler()->isScheduled("k", &target)) << c.what;
    }
}

TEST_F(SchedulerTest, RepeatForeverUntilUnscheduledAndPauseKeepsProgress) {
    int n = 0;
    scheduler()->schedule([&n](float) { ++n; }, &target, "tick", 0.1f, Scheduler::REPEAT_FOREVER, 0, false);
    runner.frames(60);
    EXPECT_EQ(n, 10);
    runner.frames(3);  // 0.05 s into the next period
    scheduler()->pauseTarget(&target);
    runner.frames(100);
    EXPECT_EQ(n, 10);
    scheduler()->resumeTarget(&target);
    runner.frames(2);
    // The three frames before the pause still count: 3 + 2 = 5 of the 6 frames that make up 0.1 s,
    // so the eleventh call comes one frame later.
    EXPECT_EQ(n, 10);
    runner.frames(1);
    EXPECT_EQ(n, 11);
    scheduler()->unschedule("tick", &target);
    runner.frames(60);
    EXPECT_EQ(n, 11);
}

TEST_F(SchedulerTest, CallbacksMayRescheduleAndUnscheduleThemselvesAndOthers) {
    std::vector<uint64_t> frames;
    // A one-shot that schedules itself again: the new timer counts from the next frame.
    std::function<void(float)> again = [&](float) {
        frames.push_back(director()->getFrameCount());
        // Passes itself on by reference, so the function object must outlive the timers. The size
        // check ends the chain after three runs, 6 frames apart.
        if (frames.size() < 3) scheduler()->schedule(again, &target, "again", 0.1f, 0, 0, false);
    };
    scheduler()->schedule(again, &target, "again", 0.1f, 0, 0, false);
    int other = 0;
    scheduler()->schedule([&](float) { ++other; }, &target, "other", 0, Scheduler::REPEAT_FOREVER, 0, false);
    scheduler()->schedule([&](float) { scheduler()->unschedule("other", &target); }, &target, "killer", 0.05f,
                          0, 0, false);
    runner.frames(60);
    EXPECT_EQ(frames, (std::vector<uint64_t>{6, 12, 18}));
    EXPECT_EQ(other, 3);  // frames 1 and 2, and frame 3 runs before the killer in scheduling order
}

TEST_F(SchedulerTest, PerFrameUpdatesRunBeforeKeyedTimers) {
    std::vector<std::string> order;
    // Registered before the update but expected after it, so the kind of callback decides and not
    // the order of registration.
    scheduler()->schedule([&](float) { order.push_back("timer"); }, &target, "t", 0, 0, 0, false);
    int other = 0;
    scheduler()->scheduleUpdate(
        &other,
        [&](float dt) {
            EXPECT_FLOAT_EQ(dt, 1.0f / 60);
            order.push_back("update");
        },
        false);
    runner.frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "timer"}));
    scheduler()->unscheduleUpdate(&other);
    runner.frames(1);
    // The update was unscheduled and the timer was a one-shot, so the second frame adds nothing.
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(SchedulerTest, NodeTimersRunOnlyWhileTheNodeIsInTheRunningScene) {
    Scene* a = Scene::create();
    director()->runWithScene(a);
    RefPtr<Node> node = Node::create();
    int n = 0;
    node->schedule([&n](float) { ++n; }, "tick", 0);
    runner.frames(5);
    // The timer is accepted while the node is outside any scene, but it stays silent until the
    // node enters.
    EXPECT_EQ(n, 0) << "not in any scene yet";

    a->addChild(node);
    runner.frames(5);
    EXPECT_EQ(n, 5);

    director()->pushScene(Scene::create());
    runner.frames(5);  // the push applies at the start of the first of these frames
    EXPECT_EQ(n, 5);

    director()->popScene();
    runner.frames(5);
    EXPECT_EQ(n, 10);
    EXPECT_TRUE(node->isScheduled("tick"));

    // A node's one-shot counts from entering, not from being scheduled.
    RefPtr<Node> late = Node::create();
    int fired = 0;
    late->scheduleOnce([&](float) { fired = static_cast<int>(director()->getFrameCount()); }, 0.5f, "once");
    runner.frames(10);
    const int enteredAfter = static_cast<int>(director()->getFrameCount());
    a->addChild(late);
    runner.frames(40);
    // The ten frames before entering don't count; 0.5 s from entry is 30 frames.
    EXPECT_EQ(fired, enteredAfter + 30);
    EXPECT_FALSE(late->isScheduled("once"));
}

TEST_F(SchedulerTest, DestroyedTargetsLeaveNoTimersOrPauseStateBehind) {
    // Entries keyed by a dead pointer would be inherited by the next node allocated at that address.
    Scene* a = Scene::create();
    director()->runWithScene(a);
    Node* node = Node::create();
    a->addChild(node);
    node->schedule([](float) {}, "tick", 0);
    // Removing without cleanup keeps the timer, paused. Nothing but the pool now holds the node.
    node->removeFromParentAndCleanup(false);
    EXPECT_TRUE(scheduler()->isScheduled("tick", node));
    EXPECT_TRUE(scheduler()->isTargetPaused(node));
    runner.frames(1);  // the pool frees the node at the end of the frame
    // The node is gone by now, so the pointer serves only as a key to look up and must not be
    // dereferenced.
    EXPECT_FALSE(scheduler()->isScheduled("tick", node));
    EXPECT_FALSE(scheduler()->isTargetPaused(node));
}

}  // namespace
