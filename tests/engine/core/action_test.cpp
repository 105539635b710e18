/*
 * Checks the timing and end values of actions by running them on a node in a live scene and
 * stepping the Director in frames of a sixtieth of a second. Expected frame numbers come from the
 * duration times 60, rounded up, so the tests pin both the frame in which something happens and
 * the exact value it leaves behind. Later tests cover time carried between steps, easing, and
 * actions that are stopped or lose their node while running. Callbacks store the frame count in
 * locals of the test, which therefore has to run its frames before those locals go out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/scene/Scene.h"
#include "tests/engine/core/EngineTestSupport.h"

using namespace eng;

namespace {

class ActionTest : public engtest::EngineTest {
protected:
    // The base SetUp has to come first, because it destroys the Director; a scene started earlier
    // would be lost with it. The scene is entered at once, but no frame has run yet, so the frame
    // count starts at 0 in each test.
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        director()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    uint64_t frame() { return director()->getFrameCount(); }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionTest, EachActionEndsOnItsFrameExactlyOnItsEndValue) {
    struct Case {
        const char* what;
        std::function<Action*()> make;
        // Duration times 60, rounded up: 0.16 s is 9.6 frames and ends in frame 10. An instant
        // action still needs one frame.
        uint64_t endFrame;
        std::function<bool(Node*)> atEnd;
    } cases[] = {
        {"move-to 0.2 s",
         [] {
             return MoveTo::create(0.2f, {123.4f, -56.7f});
         },
         12, [](Node* n) { return n->getPosition() == Vec2(123.4f, -56.7f); }},
        {"move-by 0.4 s",
         [] {
             return MoveBy::create(0.4f, {-95, -2});
         },
         24, [](Node* n) { return n->getPosition() == Vec2(10 - 95, 20 - 2); }},
        {"scale-to 0.16 s", [] { return ScaleTo::create(0.16f, 1.15f); }, 10,
         [](Node* n) { return n->getScaleX() == 1.15f && n->getScaleY() == 1.15f; }},
        {"scale-to x/y 0.05 s", [] { return ScaleTo::create(0.05f, 0.6f, 0.3f); }, 3,
         [](Node* n) { return n->getScaleX() == 0.6f && n->getScaleY() == 0.3f; }},
        {"fade-to 0.25 s", [] { return FadeTo::create(0.25f, 175); }, 15,
         [](Node* n) { return n->getOpacity() == 175; }},
        {"tint-to 0.02 s (1.2 frames)", [] { return TintTo::create(0.02f, 255, 45, 45); }, 2,
         [](Node* n) {
             return n->getColor() == Color3B{255, 45, 45};
         }},
        {"rotate-by 6 s", [] { return RotateBy::create(6, 180); }, 360,
         [](Node* n) { return n->getRotation() == 190; }},
        {"delay 0.07 s (4.2 frames)", [] { return DelayTime::create(0.07f); }, 5,
         [](Node* n) { return n->getPosition() == Vec2(10, 20); }},
        {"hide", [] { return Hide::create(); }, 1, [](Node* n) { return !n->isVisible(); }},
        {"repeat 3 x 0.1 s",
         [] {
             return Repeat::create(MoveBy::create(0.1f, {10, 0}), 3);
         },
         18, [](Node* n) { return n->getPosition() == Vec2(40, 20); }},
        {"sequence 0.16 + 0.05 s",
         [] {
             return Sequence::create({ScaleTo::create(0.16f, 1.15f), ScaleTo::create(0.05f, 1)});
         },
         13, [](Node* n) { return n->getScale() == 1; }},
        {"spawn of 0.4 s and 0.2 s",
         [] {
             return Spawn::create({ScaleTo::create(0.4f, 0.6f), MoveTo::create(0.2f, {5, 5})});
         },
         24, [](Node* n) { return n->getScale() == 0.6f && n->getPosition() == Vec2(5, 5); }},
    };
    for (const auto& c : cases) {
        // The cases share one node, so its state is reset each time. The relative actions depend
        // on it: move-by ends at 10 - 95 = -85, and rotate-by at 10 + 180 = 190.
        node->setPosition(10, 20);
        node->setScale(1);
        node->setOpacity(255);
        node->setRotation(10);
        node->setColor(Color3B::WHITE);
        node->setVisible(true);
        node->runAction(c.make());
        std::vector<uint64_t> doneAt;
        const uint64_t start = frame();
        bool endValueBefore = false;
        // The limit of 1000 frames stops the loop if an action fails to end; the longest case
        // takes 360.
        while (node->getNumberOfRunningActions() > 0 && frame() - start < 1000) {
            director()->step(1.0 / 60);
            // Looks for the end value while the action is still running. One-frame cases have no
            // earlier frame to check, and the delay is left out because its expected position is
            // also its starting one.
            if (node->getNumberOfRunningActions() > 0 && c.endFrame > 1 && c.atEnd(node) &&
                std::string(c.what).rfind("delay", 0) != 0)
                endValueBefore = true;
        }
        EXPECT_EQ(frame() - start, c.endFrame) << c.what;
        EXPECT_TRUE(c.atEnd(node)) << c.what;
        EXPECT_FALSE(endValueBefore) << c.what << ": reached its end value before its last frame";
        // One more frame shows that nothing goes on writing to the node once the action has gone.
        director()->step(1.0 / 60);
        EXPECT_TRUE(c.atEnd(node)) << c.what << ": changed after it ended";
    }
}

TEST_F(ActionTest, AnActionStartedInACallbackCountsFromTheNextFrame) {
    uint64_t startedIn = 0, endedIn = 0;
    // The timer fires in frame 6, since 0.1 s is six frames. The move then takes frames 7 to 18;
    // had it also been stepped in frame 6, it would end in frame 17.
    node->scheduleOnce(
        [&](float) {
            startedIn = frame();
            node->runAction(Sequence::create(
                {MoveTo::create(0.2f, {1, 1}), CallFunc::create([&] { endedIn = frame(); })}));
        },
        0.1f, "start");
    runner.advance(1);
    EXPECT_EQ(startedIn, 6u);
    EXPECT_EQ(endedIn, 18u);
}

TEST_F(ActionTest, FlyingCoinSequenceOfDelaySpawnCallbackAndRemoveSelf) {
    // Thirteen coins, k = 0..12: delay 0.05 k, then scale to 0.6 and move to the target together in 0.4 s,
    // then a call-back, then remove-self.
    const Vec2 target(305, 1102);
    struct Arrival {
        int k;
        uint64_t frame;
        Vec2 position;
        float scale;
    };
    std::vector<Arrival> arrivals;
    // Taken before the coins exist. The later check is an upper bound, so it fails on growth but
    // accepts that some objects counted here have been freed since.
    const std::size_t live = Ref::liveCount();
    for (int k = 0; k < 13; ++k) {
        Node* coin = Node::create();
        coin->setPosition(400, 300);
        scene->addChild(coin, 300);
        coin->runAction(Sequence::create({
            DelayTime::create(0.05f * k),
            Spawn::create({ScaleTo::create(0.4f, 0.6f), MoveTo::create(0.4f, target)}),
            CallFunc::create([&arrivals, k, coin, this] {
                // Position and scale are copied now because the next step removes the coin, and
                // the checks run after that.
                arrivals.push_back({k, frame(), coin->getPosition(), coin->getScale()});
            }),
            RemoveSelf::create(),
        }));
    }
    // 90 frames, enough for the last coin, which arrives in frame 24 + 3 * 12 = 60.
    runner.advance(1.5);
    ASSERT_EQ(arrivals.size(), 13u);
    for (const auto& a : arrivals) {
        // The delay of 0.05 k seconds is 3k frames and the flight of 0.4 s is 24, so coin 5
        // arrives in frame 39.
        EXPECT_EQ(a.frame, static_cast<uint64_t>(24 + 3 * a.k)) << "coin " << a.k;
        EXPECT_EQ(a.position, target) << "coin " << a.k;
        EXPECT_EQ(a.scale, 0.6f) << "coin " << a.k;
    }
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "only the fixture's node is left";
    EXPECT_LE(Ref::liveCount(), live) << "removed coins and their actions are freed";
}

TEST_F(ActionTest, LeftoverTimeCarriesIntoTheNextStepOfASequence) {
    // Steps of 1.5 frames: the second starts half a frame into frame 2.
    node->setPosition(0, 0);
    node->runAction(Sequence::create({MoveBy::create(0.025f, {30, 0}), MoveBy::create(0.025f, {30, 0})}));
    std::vector<float> xs;
    for (int i = 0; i < 3; ++i) {
        runner.frames(1);
        xs.push_back(node->getPositionX());
    }
    // One frame is two thirds of the first step, so x is 20. In frame 2 the first step ends at 30
    // and the remaining half frame is a third of the second, adding 10. Dropping the leftover
    // would give 30 there.
    EXPECT_NEAR(xs[0], 20, 1e-3);
    EXPECT_NEAR(xs[1], 40, 1e-3);
    EXPECT_EQ(xs[2], 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, InstantStepsRunInTheFrameTheirTurnComes) {
    std::vector<std::pair<std::string, uint64_t>> log;
    auto mark = [&](const std::string& what) {
        // The text is captured by value because the callback runs after mark has returned; the log
        // is captured by reference and outlives the action.
        return CallFunc::create([&, what] { log.emplace_back(what, frame()); });
    };
    node->runAction(
        Sequence::create({mark("first"), DelayTime::create(0.1f), mark("after delay"), Hide::create(),
                          mark("after hide"), DelayTime::create(0.0125f), Show::create(), mark("shown")}));
    runner.frames(1);
    EXPECT_TRUE(node->isVisible());
    // Frame 6 completes the 0.1 s delay, and the callback, the hide and the next callback all run
    // within it.
    runner.frames(5);
    EXPECT_FALSE(node->isVisible());
    runner.frames(1);  // 0.1125 s is reached in frame 7
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(log, (std::vector<std::pair<std::string, uint64_t>>{
                       {"first", 1}, {"after delay", 6}, {"after hide", 6}, {"shown", 7}}));
}

TEST_F(ActionTest, EaseInBendsProgressAndStillEndsExactly) {
    struct Case {
        float rate;
        // The eased progress is t to the power of rate: at t = 0.5, rate 2 gives 0.25 and x = 25,
        // while rate 0.6 gives about 0.66 and x = 66.
        float halfwayX;  // x after 0.5 s of a 1 s move from 0 to 100
    } cases[] = {{2, 25}, {1, 50}, {0.6f, 100 * std::pow(0.5f, 0.6f)}};
    for (const auto& c : cases) {
        node->setPosition(0, 0);
        node->runAction(EaseIn::create(MoveTo::create(1, {100, 0}), c.rate));
        runner.frames(30);
        EXPECT_NEAR(node->getPositionX(), c.halfwayX, 1e-3) << "rate " << c.rate;
        // Frame 59 must still fall short of 100, so that the exact end value belongs to frame 60
        // at each rate.
        runner.frames(29);
        EXPECT_LT(node->getPositionX(), 100) << "rate " << c.rate;
        runner.frames(1);
        EXPECT_EQ(node->getPositionX(), 100) << "rate " << c.rate;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, EaseInOverASequenceMovesItsCallbacks) {
    // A call-back half-way through a 1 s sequence runs when t^rate reaches 0.5.
    struct Case {
        float rate;
        uint64_t frame;
    } cases[] = {{1, 30}, {2, 43}, {0.6f, 19}};
    for (const auto& c : cases) {
        uint64_t firedAfter = 0;
        const uint64_t start = frame();
        node->runAction(EaseIn::create(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] {
                                                             firedAfter = frame() - start;
                                                         }),
                                                         DelayTime::create(0.5f)}),
                                       c.rate));
        runner.frames(60);
        EXPECT_EQ(firedAfter, c.frame) << "rate " << c.rate;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, RepeatForeverRunsUntilStoppedAndCarriesLeftoverTime) {
    node->setRotation(0);
    Action* spin = node->runAction(RepeatForever::create(RotateBy::create(0.1f, 90)));
    spin->setTag(5);
    runner.frames(15);  // 2.5 turns of 0.1 s
    // Two full turns give 180 and half of the third adds 45. Stopping must leave the node at 225
    // rather than finish or undo the turn.
    EXPECT_NEAR(node->getRotation(), 225, 1e-3);
    EXPECT_EQ(node->getActionByTag(5), spin);
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    runner.frames(5);
    EXPECT_NEAR(node->getRotation(), 225, 1e-3);
}

TEST_F(ActionTest, ActionsWaitWhileTheNodeIsOutsideTheRunningSceneAndStopOnCleanup) {
    // The RefPtr keeps the node alive while it has no parent, both before it is added and after it
    // is removed.
    RefPtr<Node> outside = Node::create();
    outside->runAction(MoveBy::create(0.1f, {60, 0}));
    runner.frames(10);
    EXPECT_EQ(outside->getPositionX(), 0);
    scene->addChild(outside);
    // The ten frames spent outside the scene did not count, so these are the first three of the
    // move's six: half of 60.
    runner.frames(3);
    EXPECT_FLOAT_EQ(outside->getPositionX(), 30);
    outside->removeFromParentAndCleanup(true);
    EXPECT_EQ(outside->getNumberOfRunningActions(), 0u);
    // Cleanup dropped the action for good, so adding the node again does not resume the missing 30
    // points.
    scene->addChild(outside);
    runner.frames(10);
    EXPECT_FLOAT_EQ(outside->getPositionX(), 30);
}

TEST_F(ActionTest, RemoveSelfWithCleanupEndsTheRestOfItsSequence) {
    bool after = false;
    Node* gone = Node::create();
    scene->addChild(gone);
    // The removal happens while the sequence itself is being stepped. The step after it must not
    // run, even though it is instant and would be due in the same frame.
    gone->runAction(Sequence::create({RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
    runner.frames(3);
    EXPECT_FALSE(after);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ActionTest, ACallbackMayStopEveryActionOfItsNode) {
    int calls = 0;
    node->runAction(MoveBy::create(1, {100, 0}));
    node->runAction(Sequence::create({CallFunc::create([&] {
                                          ++calls;
                                          // Stops the one-second move and also the sequence that
                                          // is making this call, so the second callback, which
                                          // would raise calls to 2, does not run.
                                          node->stopAllActions();
                                      }),
                                      CallFunc::create([&] { ++calls; })}));
    runner.frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
