/*
 * Gives engine tests a clean start and a leak check, along with nodes, scenes and a renderer that
 * record what the engine does to them. The fixture rebuilds the Director around each test and
 * compares the number of live Ref objects before and after. Recording nodes and scenes append to a
 * log owned by the test, so one comparison covers the order of events across several objects.
 * Marker nodes do the same for drawing order by way of the recording renderer.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engtest {

// Every test starts with a fresh Director and must leave no Ref object alive behind it.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::destroyInstance();
        // Frees what earlier code left in the pool, so that it is not part of the baseline. The
        // baseline is read before getInstance builds the next Director, matching TearDown, which
        // counts after destroying it.
        eng::AutoreleasePool::current().drain();
        m_baseline = eng::Ref::liveCount();
        // Frame and design sizes are equal, so one frame pixel is one design point until a test
        // sets other sizes.
        eng::Director::getInstance()->setFrameSize({800, 1200});
        eng::Director::getInstance()->setDesignResolutionSize(800, 1200);
    }
    void TearDown() override {
        eng::Director::destroyInstance();
        // Objects still waiting in the pool would count as leaks, so it is drained before the
        // comparison.
        eng::AutoreleasePool::current().drain();
        EXPECT_EQ(eng::Ref::liveCount(), m_baseline) << "Ref objects leaked";
    }
    eng::Director* director() { return eng::Director::getInstance(); }
    eng::HeadlessRunner runner;

private:
    std::size_t m_baseline = 0;
};

// A node that writes its life-cycle notifications into a shared log as "name:event".
class RecordingNode : public eng::Node {
public:
    static RecordingNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* n = eng::createWithInit<RecordingNode>();
        n->setName(name);
        // The log is borrowed: it must outlive the node's last notification, since the handlers
        // write through the pointer without a null check.
        n->m_log = log;
        return n;
    }
    void onEnter() override {
        Node::onEnter();
        m_log->push_back(getName() + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        m_log->push_back(getName() + ":enterDone");
    }
    void onExitTransitionDidStart() override {
        Node::onExitTransitionDidStart();
        m_log->push_back(getName() + ":exitStart");
    }
    void onExit() override {
        Node::onExit();
        m_log->push_back(getName() + ":exit");
    }
    void cleanup() override {
        Node::cleanup();
        m_log->push_back(getName() + ":cleanup");
    }

private:
    std::vector<std::string>* m_log = nullptr;
};

// A scene built the same way, for scene-stack tests.
class RecordingScene : public eng::Scene {
public:
    static RecordingScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* s = eng::createWithInit<RecordingScene>();
        s->setName(name);
        s->m_log = log;
        return s;
    }
    void onEnter() override {
        Scene::onEnter();
        m_log->push_back(getName() + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        m_log->push_back(getName() + ":enterDone");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        m_log->push_back(getName() + ":exitStart");
    }
    void onExit() override {
        Scene::onExit();
        m_log->push_back(getName() + ":exit");
    }
    void cleanup() override {
        Scene::cleanup();
        m_log->push_back(getName() + ":cleanup");
    }

private:
    std::vector<std::string>* m_log = nullptr;
};

// Keeps every submitted triangle batch.
class RecordingRenderer : public eng::Renderer {
public:
    struct Batch {
        const eng::Texture* texture;
        std::vector<eng::Vertex> vertices;
        std::vector<int> indices;
    };
    // Clearing here leaves batches holding the latest frame alone.
    void beginFrame() override { batches.clear(); }
    void drawTriangles(const eng::Texture* tex, const eng::Vertex* v, int vc, const int* idx,
                       int ic) override {
        // Copies both arrays because the caller's may be locals, as they are in MarkerNode::draw.
        // The texture is kept as a bare pointer.
        batches.push_back({tex, std::vector<eng::Vertex>(v, v + vc), std::vector<int>(idx, idx + ic)});
    }
    std::vector<Batch> batches;
};

// A node that draws one marker triangle whose red channel is its tag, to observe drawing order.
class MarkerNode : public eng::Node {
public:
    static MarkerNode* create(int tag) {
        auto* n = eng::createWithInit<MarkerNode>();
        n->setTag(tag);
        return n;
    }
    void draw(eng::Renderer& r, const eng::AffineTransform& world, uint8_t opacity) override {
        // The cast keeps the low eight bits, so tags are distinct within 0 to 255; tag 300 would
        // read as 44.
        const eng::Color4B c(static_cast<uint8_t>(getTag()), 0, 0, opacity);
        const eng::Vertex v[3] = {
            {world.apply({0, 0}), c, {}}, {world.apply({1, 0}), c, {}}, {world.apply({0, 1}), c, {}}};
        const int idx[3] = {0, 1, 2};
        r.drawTriangles(nullptr, v, 3, idx, 3);
    }
};

// The tolerance applies to each axis separately and includes eps itself. A NaN coordinate makes
// its comparison false and so gives a failure.
inline testing::AssertionResult near(eng::Vec2 a, eng::Vec2 b, float eps = 1e-3f) {
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

}  // namespace engtest
