/*
 * Sends touches, key presses and custom events through a running director and checks which
 * listeners hear them and in what order. Listeners made by touchListener append "<name>:<phase>"
 * to the fixture's shared log, so a test that looks at a second gesture clears the log first. The
 * usual path is to create a listener, register it with a fixed priority or a node, drive the
 * runner or the dispatcher, and compare the recorded list with a literal one. Nodes have to be in
 * the running scene for their listeners to hear anything, so tests attach them to the fixture's
 * scene before dispatching. The final test needs no fixture and checks the key code lookups in
 * both directions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "tests/engine/core/EngineTestSupport.h"

using namespace eng;

namespace {

class EventTest : public engtest::EngineTest {
protected:
    // The base fixture is set up before its director is used. Every test then starts with its own
    // empty scene already running, so a node added to it can receive events without a frame being
    // stepped first.
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        director()->runWithScene(scene);
    }
    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // A touch listener that logs "<name>:<phase>" and claims when asked to.
    EventListenerTouchOneByOne* touchListener(const std::string& name, bool claims, bool swallows) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // The callbacks copy name and claims but keep a pointer to the fixture, so they may run
        // only while the fixture lives. Logging comes before the return, which means a listener
        // that declines the touch still shows up with its "began" entry.
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log.push_back(name + ":began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        return l;
    }

    // A plain pointer that holds no reference; SetUp points it at a new scene for each test.
    Scene* scene = nullptr;
    // What the touchListener callbacks heard, in the order they were called. Tests compare the
    // whole list, so an unexpected extra entry fails them just as a missing one does.
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Every listener here claims the touch, so the cases differ only in who swallows it, and the
// expected list must stop right after the swallower. With "19" swallowing, five listeners hear the
// beginning and "20" hears nothing.
TEST_F(EventTest, TouchOrderIsFixedNegativeThenSceneGraphFrontFirstThenFixedPositive) {
    struct Case {
        const char* swallower;  // the listener that swallows, or "" for none
        Log began;
    } cases[] = {
        {"", {"-14:began", "-12:began", "front:began", "back:began", "19:began", "20:began"}},
        {"-14", {"-14:began"}},
        {"-12", {"-14:began", "-12:began"}},
        {"front", {"-14:began", "-12:began", "front:began"}},
        {"back", {"-14:began", "-12:began", "front:began", "back:began"}},
        {"19", {"-14:began", "-12:began", "front:began", "back:began", "19:began"}},
    };
    for (const auto& c : cases) {
        log.clear();
        // The cases share one dispatcher and one scene. Without emptying both, listeners of the
        // previous case would log again and spoil the comparison.
        dispatcher()->removeAllEventListeners();
        scene->removeAllChildren();
        Node* back = Node::create();
        Node* front = Node::create();
        scene->addChild(front, 1);  // added first but drawn in front
        scene->addChild(back, 0);
        const std::string s = c.swallower;
        // The comparison is between a std::string and a C string, so it matches by content; at
        // most one of the six listeners gets the swallow flag.
        auto l = [&](const char* name) { return touchListener(name, true, s == name); };
        // Registered out of order on purpose.
        dispatcher()->addEventListenerWithFixedPriority(l("20"), 20);
        dispatcher()->addEventListenerWithSceneGraphPriority(l("back"), back);
        dispatcher()->addEventListenerWithFixedPriority(l("-12"), -12);
        dispatcher()->addEventListenerWithFixedPriority(l("19"), 19);
        dispatcher()->addEventListenerWithSceneGraphPriority(l("front"), front);
        dispatcher()->addEventListenerWithFixedPriority(l("-14"), -14);
        // The result is true because each case has at least one listener that claims.
        EXPECT_TRUE(runner.touchDown({1, 1}));
        EXPECT_EQ(log, c.began) << "swallower " << s;
        // Every listener that claimed, and only those, hears the end, in the same order.
        log.clear();
        runner.touchUp({1, 1});
        Log ended;
        // Cuts each entry at its colon and puts the other phase behind it: "front:began" gives
        // "front", then "front:ended". This works because no listener name contains a colon.
        for (const auto& b : c.began) ended.push_back(b.substr(0, b.find(':')) + ":ended");
        EXPECT_EQ(log, ended) << "swallower " << s;
    }
}

TEST_F(EventTest, SceneGraphOrderFollowsDrawingOrderAcrossTheTree) {
    // Drawing order: behind (z -1 child of a), a, inFront (child of a), b. Front-most first is the reverse.
    Node* a = Node::create();
    Node* b = Node::create();
    // Both get the default z, so arrival decides: b is added later and is therefore drawn over a
    // and everything below a.
    scene->addChild(a);
    scene->addChild(b);
    Node* behind = Node::create();
    Node* inFront = Node::create();
    a->addChild(behind, -1);
    a->addChild(inFront);
    // The registration order a, behind, b, inFront matches neither the drawing order nor its
    // reverse, so the expected result can come only from the tree. None of the four claims the
    // touch, so it travels on to all of them.
    for (auto [name, node] :
         {std::pair<const char*, Node*>{"a", a}, {"behind", behind}, {"b", b}, {"inFront", inFront}})
        dispatcher()->addEventListenerWithSceneGraphPriority(touchListener(name, false, false), node);
    runner.touchDown({0, 0});
    EXPECT_EQ(log, (Log{"b:began", "inFront:began", "a:began", "behind:began"}));
}

TEST_F(EventTest, ClaimingWithoutSwallowingSharesTheTouchAndOnlyClaimersHearItsEnd) {
    Node* n = Node::create();
    scene->addChild(n);
    // Claims without swallowing, so the touch goes on to the later priorities while this listener
    // still gets the moves and the end.
    dispatcher()->addEventListenerWithFixedPriority(touchListener("claims", true, false), -1);
    // The swallow flag counts only together with a claim. This listener returns false from its
    // began callback, so "late" still gets the touch, and no move or end comes back here.
    dispatcher()->addEventListenerWithFixedPriority(touchListener("declines-but-swallows", false, true), 1);
    dispatcher()->addEventListenerWithFixedPriority(touchListener("late", true, true), 2);
    runner.touchDown({0, 0});
    runner.touchMove({5, 5});
    runner.touchUp({5, 5});
    EXPECT_EQ(log, (Log{"claims:began", "declines-but-swallows:began", "late:began", "claims:moved",
                        "late:moved", "claims:ended", "late:ended"}));
    // An end without a beginning reaches nobody.
    log.clear();
    runner.touchUp({5, 5});
    EXPECT_TRUE(log.empty());
}

// Three different points are used so that mixing up any two of the locations would show. At the
// end, the start is still the point of the touch down, while the previous location is the one set
// by the move, (30, 40).
TEST_F(EventTest, TouchLocationsAreTrackedPerTouch) {
    Vec2 start, previous, location;
    auto* l = EventListenerTouchOneByOne::create();
    // The claim is needed: a listener that returns false here would never get the end, and the
    // three vectors would stay unset.
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchEnded = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        location = t->getLocation();
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    runner.touchDown({10, 20});
    runner.touchMove({30, 40});
    runner.touchUp({50, 60});
    EXPECT_EQ(start, Vec2(10, 20));
    EXPECT_EQ(previous, Vec2(30, 40));
    EXPECT_EQ(location, Vec2(50, 60));
}

// In the first touch "remover" takes out "victim", which is still waiting for its turn, and adds
// "added" at -100, a place the dispatch has already passed. So only "remover" and "self" are
// logged, and "added" is first heard in the second touch.
TEST_F(EventTest, ListenersAddedOrRemovedDuringADispatchAreSafe) {
    auto* remover = touchListener("remover", false, false);
    auto* victim = touchListener("victim", true, false);
    auto* self = touchListener("self", true, false);
    // Empty until the first touch. The null check in the callback makes the addition happen once,
    // so the second touch doesn't register another listener.
    RefPtr<EventListenerTouchOneByOne> added;
    remover->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("remover:began");
        dispatcher()->removeEventListener(victim);
        if (!added) {
            added = touchListener("added", false, false);
            dispatcher()->addEventListenerWithFixedPriority(added, -100);
        }
        return false;
    };
    // The callback that is running is stored in the very listener it removes. It also returns
    // true, so the claim comes from a listener that is no longer registered; the first log must
    // hold no "self:ended".
    self->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("self:began");
        dispatcher()->removeEventListener(self);  // the last reference the dispatcher held
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(remover, 1);
    dispatcher()->addEventListenerWithFixedPriority(victim, 2);
    dispatcher()->addEventListenerWithFixedPriority(self, 3);
    runner.touchDown({0, 0});
    runner.touchUp({0, 0});
    EXPECT_EQ(log, (Log{"remover:began", "self:began"}));
    log.clear();
    runner.touchDown({0, 0});
    EXPECT_EQ(log, (Log{"added:began", "remover:began"}));
}

TEST_F(EventTest, AClaimerRemovedMidTouchHearsNoEnd) {
    Node* n = Node::create();
    scene->addChild(n);
    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener("node", true, true), n);
    runner.touchDown({0, 0});
    // The node leaves the scene between down and up. Its listener had claimed and swallowed the
    // touch, yet afterwards it logs neither an end nor a cancel.
    n->removeFromParent();
    runner.touchUp({0, 0});
    EXPECT_EQ(log, (Log{"node:began"}));
}

TEST_F(EventTest, NodesOutsideTheRunningSceneHearNothing) {
    int heard = 0;
    // Builds a new listener for each registration, since one listener can be registered only once.
    // All of them add to the same counter.
    auto countingListener = [&] {
        return EventListenerCustom::create("EVENT", [&heard](EventCustom*) { ++heard; });
    };
    // Held by a RefPtr because no parent keeps this node alive.
    RefPtr<Node> detached = Node::create();
    Node* inScene = Node::create();
    scene->addChild(inScene);
    dispatcher()->addEventListenerWithSceneGraphPriority(countingListener(), detached);
    // The third argument ties a fixed-priority listener to a node: the number still sets its place
    // in the order, but it falls silent whenever that node isn't in the running scene.
    dispatcher()->addEventListenerWithFixedPriority(countingListener(), 5, detached);
    dispatcher()->addEventListenerWithSceneGraphPriority(countingListener(), inScene);
    dispatcher()->addEventListenerWithFixedPriority(countingListener(), 5, inScene);
    dispatcher()->addEventListenerWithFixedPriority(countingListener(), 5);
    dispatcher()->dispatchCustomEvent("EVENT");
    // The two listeners tied to inScene and the one without a node are counted, 2 + 1 = 3. The two
    // tied to the detached node stay out, whichever kind of priority they have.
    EXPECT_EQ(heard, 3);

    // Covered by a pushed scene: only the owner-less listener hears.
    heard = 0;
    director()->pushScene(Scene::create());
    // A pushed scene takes over at the start of the next frame, so one frame must run before the
    // dispatch. The same holds for the pop further down.
    runner.frames(1);
    dispatcher()->dispatchCustomEvent("EVENT");
    EXPECT_EQ(heard, 1);

    heard = 0;
    director()->popScene();
    runner.frames(1);
    dispatcher()->dispatchCustomEvent("EVENT");
    EXPECT_EQ(heard, 3);
}

TEST_F(EventTest, CustomEventsCarryNameAndUserDataSynchronouslyAndOnlyToTheirName) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<std::string> heard;
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("ZAK_CUSTOM_EVENT",
                                    [&](EventCustom* e) {
                                        // User data arrives as an untyped pointer, so the cast has
                                        // to name exactly the type the sender passed, here
                                        // std::string.
                                        heard.push_back(e->getEventName() + "=" +
                                                        *static_cast<std::string*>(e->getUserData()));
                                        // A handler may send further events; they are delivered at once.
                                        if (heard.size() == 1) {
                                            // The size is 1 only in the outer call. The nested
                                            // dispatch makes it 2, so the handler doesn't send
                                            // again and the recursion ends.
                                            std::string inner = "EVENT_COINS_UPDATED";
                                            dispatcher()->dispatchCustomEvent("ZAK_CUSTOM_EVENT", &inner);
                                        }
                                    }),
        n);
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("OTHER", [&](EventCustom*) { heard.push_back("other"); }), n);
    {
        // The string dies at the end of this block. Passing its address is fine only because the
        // dispatch calls its handlers before it returns.
        std::string name = "EVENT_CHECK_KEY_STATUS";
        dispatcher()->dispatchCustomEvent("ZAK_CUSTOM_EVENT", &name);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"ZAK_CUSTOM_EVENT=EVENT_CHECK_KEY_STATUS",
                                               "ZAK_CUSTOM_EVENT=EVENT_COINS_UPDATED"}));
}

TEST_F(EventTest, StopPropagationEndsADispatch) {
    dispatcher()->addEventListenerWithFixedPriority(EventListenerCustom::create("E",
                                                                                [&](EventCustom* e) {
                                                                                    log.push_back("first");
                                                                                    // Priority 1 comes before 2, so stopping here keeps
                                                                                    // the event from "second".
                                                                                    e->stopPropagation();
                                                                                }),
                                                    1);
    dispatcher()->addEventListenerWithFixedPriority(
        EventListenerCustom::create("E", [&](EventCustom*) { log.push_back("second"); }), 2);
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(log, (Log{"first"}));
}

TEST_F(EventTest, BackKeyIsEscapeAndReachesKeyboardListenersOfTheRunningScene) {
    EXPECT_EQ(static_cast<int>(KeyCode::Back), 6);
    // Two names for one key value, so a handler that tests for either gets the back key.
    EXPECT_EQ(KeyCode::Back, KeyCode::Escape);
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<KeyCode> released;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode k, Event*) { released.push_back(k); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, n);
    runner.keyBack();
    dispatcher()->dispatchKeyReleased(KeyCode::Enter);
    EXPECT_EQ(released, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Enter}));
}

TEST_F(EventTest, RemovalForATargetTakesOnlyThatNodesListeners) {
    Node* parent = Node::create();
    Node* child = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener("p", false, false), parent);
    dispatcher()->addEventListenerWithFixedPriority(touchListener("p-owned", false, false), 3, parent);
    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener("c", false, false), child);
    // Takes the listener placed by the node and the fixed-priority one owned by it. The child's
    // listener stays, although the child sits below this node in the tree.
    dispatcher()->removeEventListenersForTarget(parent);
    runner.touchDown({0, 0});
    EXPECT_EQ(log, (Log{"c:began"}));
}

TEST_F(EventTest, ADestroyedNodeTakesItsListenersWithIt) {
    Node* n = Node::create();
    scene->addChild(n);
    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener("n", true, true), n);
    dispatcher()->addEventListenerWithFixedPriority(touchListener("owned", true, true), -3, n);
    EXPECT_EQ(dispatcher()->getListenerCount(), 2u);
    n->removeFromParent();
    // Removal drops the parent's reference; the frame lets the autorelease pool let go of the node
    // before the listeners are counted.
    runner.frames(1);
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(EventTest, BadRegistrationsAreRefused) {
    auto* l = touchListener("x", true, true);
    // Zero is refused as a fixed priority; scene-graph listeners take the place between the
    // negative and the positive numbers.
    dispatcher()->addEventListenerWithFixedPriority(l, 0);
    dispatcher()->addEventListenerWithSceneGraphPriority(l, nullptr);
    dispatcher()->addEventListenerWithFixedPriority(nullptr, 3);
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
    dispatcher()->addEventListenerWithFixedPriority(l, 3);
    // The listener is already registered with priority 3, so this second registration is refused
    // and the count stays at 1.
    dispatcher()->addEventListenerWithFixedPriority(l, 4);
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
}

}  // namespace

TEST(KeyCodeNames, ReadBackAsTheirKeysAndUnknownNamesAreNone) {
    const struct {
        const char* name;
        KeyCode key;
    } cases[] = {{"back", KeyCode::Back}, {"enter", KeyCode::Enter},    {"backspace", KeyCode::Backspace},
                 {"f11", KeyCode::F11},   {"a", keyCodeForLetter('A')}, {"z", KeyCode::Z},
                 {"0", KeyCode::Num0},    {"9", KeyCode::Num9}};
    for (const auto& c : cases) {
        EXPECT_EQ(keyCodeName(c.key), c.name);
        EXPECT_EQ(keyCodeNamed(c.name), c.key) << c.name;
    }
    // Names are read without regard to case, and "escape" is accepted as a second name, although
    // the key is written back as "back".
    EXPECT_EQ(keyCodeNamed("ESCAPE"), KeyCode::Back);
    EXPECT_EQ(keyCodeNamed("Q"), keyCodeForLetter('q'));
    for (const char* unknown : {"", "f13", "aa", "!", "é"})
        EXPECT_EQ(keyCodeNamed(unknown), KeyCode::None) << unknown;
    // The "no match" values differ: 0 will do for letters, but digits need -1 because 0 is itself
    // a digit.
    EXPECT_EQ(letterOfKeyCode(KeyCode::Enter), 0);
    EXPECT_EQ(letterOfKeyCode(keyCodeForLetter('m')), 'M');
    EXPECT_EQ(digitOfKeyCode(KeyCode::Z), -1);
    EXPECT_EQ(keyCodeForDigit('x'), KeyCode::None);
}
