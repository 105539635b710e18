/*
 * Checks the node tree: child order, lookups, coordinate conversion, inherited colour and opacity,
 * lifecycle calls, drawing order and reference counts. Many tests work on a tree that is never
 * attached to a scene, since transforms and displayed colours follow from parents alone. Tests
 * about entering, actions or timers first run a scene through the director and then add nodes to
 * it. A root or a removed node is kept in a RefPtr where it must outlive its parent link, while
 * children are held by their parents. Drawing is checked by visiting a tree with a recording
 * renderer and reading back its batches.
 */
#include <gtest/gtest.h>

#include "engine/action/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/engine/core/EngineTestSupport.h"

using namespace eng;
using engtest::near;

namespace {

class NodeTest : public engtest::EngineTest {};

// Lists the tags in the order the parent stores its children, which is how the tests below observe
// sorting.
std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (Node* c : parent->getChildren()) tags.push_back(c->getTag());
    return tags;
}

// Lower z comes first, and equal z keeps the order of arrival. In the last case tag 5 has z -3,
// tags 2 and 4 have 0, and tags 1 and 3 have 1, which gives 5, 2, 4, 1, 3.
TEST_F(NodeTest, ChildrenAreOrderedByZThenArrival) {
    struct Add {
        int z, tag;
    };
    struct Case {
        std::vector<Add> adds;
        std::vector<int> expected;
    } cases[] = {
        {{{0, 1}, {0, 2}, {0, 3}}, {1, 2, 3}},
        {{{5, 1}, {-1, 2}, {0, 3}}, {2, 3, 1}},
        {{{1, 1}, {0, 2}, {1, 3}, {0, 4}, {-3, 5}}, {5, 2, 4, 1, 3}},
    };
    for (const auto& c : cases) {
        RefPtr<Node> parent = Node::create();
        for (const auto& a : c.adds) parent->addChild(Node::create(), a.z, a.tag);
        EXPECT_EQ(tagsOf(parent), c.expected);
    }
}

TEST_F(NodeTest, ChangingZOrderMakesTheNodeTheNewestOfItsZ) {
    RefPtr<Node> parent = Node::create();
    for (int tag = 1; tag <= 3; ++tag) parent->addChild(Node::create(), 0, tag);
    // The z doesn't change, yet the call still moves the node behind its equals: 1, 2, 3 becomes
    // 2, 3, 1.
    parent->getChildByTag(1)->setLocalZOrder(0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 3, 1}));
    parent->getChildByTag(3)->setLocalZOrder(-1);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{3, 2, 1}));
}

TEST_F(NodeTest, LookUpByTagAndName) {
    RefPtr<Node> parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, std::string("b"));
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(parent->getChildByName("b"), b);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    // The first node was added with a tag and no name, so looking for "a" yields null.
    EXPECT_EQ(parent->getChildByName("a"), nullptr);
    EXPECT_EQ(a->getParent(), parent.get());
}

TEST_F(NodeTest, AddingIsRefusedForNullOwnAncestorOrSecondParent) {
    RefPtr<Node> a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    a->addChild(nullptr);
    b->addChild(a);  // a cycle
    RefPtr<Node> other = Node::create();
    other->addChild(b);  // already has a parent
    // Each refused call leaves both sides as they were: the single child is the one from the
    // first, valid addition, and its parent is unchanged.
    EXPECT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(b->getParent(), a.get());
}

TEST_F(NodeTest, BoundingBoxInParentSpace) {
    struct Case {
        const char* what;
        Vec2 anchor;
        bool ignoreAnchor;
        float sx, sy, rotation;
        Rect expected;
    } cases[] = {
        {"centre anchor", {0.5f, 0.5f}, false, 1, 1, 0, {90, 180, 20, 40}},
        {"lower-left anchor", {0, 0}, false, 1, 1, 0, {100, 200, 20, 40}},
        {"anchor ignored", {0.5f, 0.5f}, true, 1, 1, 0, {100, 200, 20, 40}},
        {"scaled about the anchor", {0.5f, 0.5f}, false, 2, 0.5f, 0, {80, 190, 40, 20}},
        {"quarter turn clockwise", {0.5f, 0.5f}, false, 1, 1, 90, {80, 190, 40, 20}},
    };
    for (const auto& c : cases) {
        RefPtr<Node> n = Node::create();
        n->setContentSize({20, 40});
        n->setPosition(100, 200);
        n->setAnchorPoint(c.anchor);
        // When the anchor is ignored for position, the lower-left corner sits at the position even
        // though the anchor is still (0.5, 0.5).
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        n->setScaleX(c.sx);
        n->setScaleY(c.sy);
        n->setRotation(c.rotation);
        const Rect r = n->getBoundingBox();
        // Compared with a tolerance, because a rotation goes through floating-point arithmetic and
        // needn't give exact whole numbers.
        EXPECT_TRUE(near(r.origin, c.expected.origin)) << c.what;
        EXPECT_TRUE(near({r.size.width, r.size.height}, {c.expected.size.width, c.expected.size.height}))
            << c.what;
    }
}

TEST_F(NodeTest, RotationIsClockwise) {
    RefPtr<Node> n = Node::create();
    n->setRotation(90);
    // A point to the right of the origin turns to below it.
    EXPECT_TRUE(near(n->convertToWorldSpace({10, 0}), {0, -10}));
}

TEST_F(NodeTest, WorldConversionsThroughNestedNodes) {
    RefPtr<Node> root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    mid->setPosition(100, 50);
    mid->setScale(2);
    leaf->setContentSize({10, 10});
    leaf->setAnchorPoint({0.5f, 0.5f});
    leaf->setPosition(10, 10);
    // The leaf's centre (5, 5) sits at its position (10, 10) in mid, which doubles it around mid's origin.
    EXPECT_TRUE(near(leaf->convertToWorldSpace({5, 5}), {120, 70}));
    EXPECT_TRUE(near(leaf->convertToNodeSpace({120, 70}), {5, 5}));
    // The leaf's corner lies 5 left of and 5 below its anchor at (10, 10), so it is (5, 5) in mid.
    // Going out to world space and back cancels mid's offset and its doubling.
    EXPECT_TRUE(near(mid->convertToNodeSpace(leaf->convertToWorldSpace({0, 0})), {5, 5}));
}

TEST_F(NodeTest, ScenesAndLayersIgnoreTheirAnchorAndFillTheDesignArea) {
    // Set before the three nodes are created, since their content size is expected to equal the
    // design size.
    director()->setDesignResolutionSize(800, 1416);
    RefPtr<Scene> s = Scene::create();
    RefPtr<Layer> l = Layer::create();
    RefPtr<LayerColor> c = LayerColor::create(Color4B(0, 0, 0, 255));
    for (Node* n : {static_cast<Node*>(s.get()), static_cast<Node*>(l.get()), static_cast<Node*>(c.get())}) {
        EXPECT_TRUE(n->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(n->getContentSize(), Size(800, 1416));
        // An anchor of one half, if it counted, would move the box to (-400, -708).
        EXPECT_EQ(n->getBoundingBox(), Rect(0, 0, 800, 1416));
    }
    EXPECT_FALSE(Node::create()->isIgnoreAnchorPointForPosition());
}

TEST_F(NodeTest, OpacityAndColourMultiplyDownTheTree) {
    RefPtr<Node> root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    root->setOpacity(128);
    root->setColor({255, 128, 0});
    mid->setOpacity(128);
    mid->addChild(leaf);  // added after the parents were set
    leaf->setColor({128, 255, 255});
    EXPECT_EQ(leaf->getOpacity(), 255);
    // The factors multiply: 255 x 128/255 x 128/255 is about 64. The leaf's own opacity stays 255,
    // because only the displayed value takes in the parents.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
    EXPECT_EQ(mid->getDisplayedOpacity(), 64);
    // Worked out per channel: red 128 x 255/255 = 128, green 255 x 128/255 = 128, blue 255 x 0 =
    // 0.
    EXPECT_EQ(leaf->getDisplayedColor(), (Color3B{128, 128, 0}));
    root->setOpacity(255);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);
    // Leaving the root takes its share away again. Opacity doesn't change because the root is
    // already at 255, but green and blue return to the leaf's own 255.
    mid->removeFromParent();
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);
    EXPECT_EQ(leaf->getDisplayedColor(), (Color3B{128, 255, 255}));
}

TEST_F(NodeTest, EnterAndExitReachTheSubtreeAndSetTheRunningFlag) {
    std::vector<std::string> log;
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    // The nodes write into the test's vector through a bare pointer, so it is declared ahead of
    // them and outlives them.
    RefPtr<Node> parent = engtest::RecordingNode::create("p", &log);
    parent->addChild(engtest::RecordingNode::create("c", &log));
    EXPECT_FALSE(parent->isRunning());

    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(parent->getChildByName("c")->isRunning());
    // Children come before their parent, and the whole subtree has entered before the first
    // enterDone is sent.
    EXPECT_EQ(log, (std::vector<std::string>{"c:enter", "p:enter", "c:enterDone", "p:enterDone"}));

    log.clear();
    // Without cleanup, only the two exit phases are logged. The default removal further down adds
    // a cleanup phase after them.
    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(parent->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"c:exitStart", "p:exitStart", "c:exit", "p:exit"}));

    log.clear();
    scene->addChild(parent);
    parent->removeFromParent();
    EXPECT_EQ(log,
              (std::vector<std::string>{"c:enter", "p:enter", "c:enterDone", "p:enterDone", "c:exitStart",
                                        "p:exitStart", "c:exit", "p:exit", "c:cleanup", "p:cleanup"}));
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndTimersWithoutItTheyResume) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    RefPtr<Node> kept = Node::create();
    RefPtr<Node> cleaned = Node::create();
    int keptCalls = 0, cleanedCalls = 0;
    // Both nodes get the same load: a move of 60 units in one second, which is 1 unit per frame,
    // and a timer that runs every frame. Only the kind of removal differs.
    for (Node* n : {kept.get(), cleaned.get()}) {
        scene->addChild(n);
        n->runAction(MoveBy::create(1, {60, 0}));
        n->schedule(
            [n, &keptCalls, &cleanedCalls, &kept](float) { ++(n == kept.get() ? keptCalls : cleanedCalls); },
            "tick", 0);
    }
    runner.frames(1);
    kept->removeFromParentAndCleanup(false);
    cleaned->removeFromParentAndCleanup(true);
    runner.frames(5);  // neither is running now
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(cleaned->isScheduled("tick"));
    // One frame ran while the node was in the scene. The five frames outside it add nothing to the
    // move or to the timer.
    EXPECT_FLOAT_EQ(kept->getPositionX(), 1);
    EXPECT_EQ(keptCalls, 1);

    scene->addChild(kept);
    scene->addChild(cleaned);
    runner.frames(1);
    EXPECT_FLOAT_EQ(kept->getPositionX(), 2);
    // Cleanup dropped the action and the timer, so entering the scene again brings neither back,
    // and the node stays where it was.
    EXPECT_FLOAT_EQ(cleaned->getPositionX(), 1);
    EXPECT_EQ(keptCalls, 2);
    EXPECT_EQ(cleanedCalls, 1);
}

TEST_F(NodeTest, VisitDrawsNegativeZThenSelfThenTheRestAndSkipsHiddenSubtrees) {
    engtest::RecordingRenderer renderer;
    RefPtr<Node> root = engtest::MarkerNode::create(10);
    root->addChild(engtest::MarkerNode::create(3), 2);
    root->addChild(engtest::MarkerNode::create(2), 1);
    root->addChild(engtest::MarkerNode::create(1), -1);
    Node* hidden = engtest::MarkerNode::create(4);
    hidden->addChild(engtest::MarkerNode::create(5));
    // Hiding this node must also keep out its visible child 5, so neither 4 nor 5 is expected in
    // the order.
    hidden->setVisible(false);
    root->addChild(hidden, 3);
    root->visit(renderer, AffineTransform::identity());
    std::vector<int> order;
    // Each marker's number is read back from the red channel of its batch's first vertex.
    for (const auto& b : renderer.batches) order.push_back(b.vertices[0].color.r);
    EXPECT_EQ(order, (std::vector<int>{1, 10, 2, 3}));
}

TEST_F(NodeTest, LayerColorSubmitsTwoTrianglesInWorldSpaceWithDisplayedColour) {
    engtest::RecordingRenderer renderer;
    RefPtr<Node> root = Node::create();
    root->setOpacity(128);
    root->setPosition(10, 20);
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 100, 50);
    root->addChild(layer);
    root->visit(renderer, AffineTransform::identity());
    // Stops the test here if nothing was drawn, because the next line would index an empty list.
    ASSERT_EQ(renderer.batches.size(), 1u);
    const auto& b = renderer.batches[0];
    EXPECT_EQ(b.texture, nullptr);
    // Two triangles that share an edge: four corners, six indices.
    EXPECT_EQ(b.indices.size(), 6u);
    ASSERT_EQ(b.vertices.size(), 4u);
    EXPECT_EQ(b.vertices[0].color, Color4B(255, 0, 0, 128));
    // The bounds are gathered over all vertices, so the check doesn't depend on which corner comes
    // first.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& v : b.vertices) {
        minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
    }
    EXPECT_EQ(Rect(minX, minY, maxX - minX, maxY - minY), Rect(10, 20, 100, 50));
}

TEST_F(NodeTest, ParentRetainsChildrenAndTreesAreFreed) {
    // Counted relative to this point, since the engine may already hold live objects.
    const std::size_t before = Ref::liveCount();
    {
        RefPtr<Node> root = Node::create();
        for (int i = 0; i < 10; ++i) {
            Node* c = Node::create();
            c->addChild(Node::create());
            root->addChild(c);
        }
        // Lets go of the pool's references, leaving the tree as the only owner. Otherwise the
        // removed nodes would still be alive at the next count.
        AutoreleasePool::current().drain();
        // One root plus ten children with one child each: 1 + 10 x 2 = 21. Removing one branch
        // frees two nodes at once, leaving 19.
        EXPECT_EQ(Ref::liveCount(), before + 21);
        root->getChildren()[0]->removeFromParent();
        EXPECT_EQ(Ref::liveCount(), before + 19);
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

}  // namespace
