// One frame of the engine with a scene the size of a busy screen: 2,000 nodes, 500 of them running
// actions (moves, fades, scales and tints in sequences and repeats, as the game's animations do). And
// what the store costs a frame: a commit of what a player earned, and an open after a kill.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/Smoke.h"
#include "engine/store/KeyValueStore.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {

using namespace eng;

constexpr int kNodes = 2000;
constexpr int kAnimated = 500;

// Counts submitted vertices so that drawing cannot be optimised away.
class CountingRenderer : public Renderer {
public:
    void drawTriangles(const Texture*, const Vertex*, int vertexCount, const int*, int) override {
        vertices += vertexCount;
    }
    long long vertices = 0;
};

Action* animation(int i) {
    switch (i % 4) {
        case 0:
            return RepeatForever::create(
                Sequence::create({MoveBy::create(0.2f, {10, 0}), MoveBy::create(0.2f, {-10, 0})}));
        case 1:
            return RepeatForever::create(
                Sequence::create({DelayTime::create(0.05f),
                                  Spawn::create({ScaleTo::create(0.4f, 0.6f), FadeTo::create(0.4f, 100)}),
                                  ScaleTo::create(0.1f, 1.0f), FadeTo::create(0.1f, 255)}));
        case 2:
            return RepeatForever::create(RotateBy::create(6, 180));
        default:
            return RepeatForever::create(EaseIn::create(
                Sequence::create({TintTo::create(0.02f, 255, 45, 45), DelayTime::create(0.07f),
                                  TintTo::create(0.02f, 51, 223, 59), CallFunc::create([] {})}),
                0.6f));
    }
}

// A scene of 20 layers of 99 children each (2,000 nodes with the layers and the scene).
void buildScene() {
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    int made = 1, animated = 0;
    while (made < kNodes) {
        LayerColor* layer = LayerColor::create(Color4B(10, 20, 30, 128), 800, 60);
        scene->addChild(layer);
        ++made;
        for (int i = 0; i < 99 && made < kNodes; ++i, ++made) {
            Node* n = LayerColor::create(Color4B(200, 100, 50, 255), 20, 20);
            n->setPosition(static_cast<float>(i * 8), 0);
            layer->addChild(n, i % 3);
            if (animated < kAnimated && i % 3 == 0) n->runAction(animation(animated++));
        }
    }
    d->runWithScene(scene);
    d->step(1.0 / 60);
}

void BM_FrameUpdate(benchmark::State& state) {
    Director::destroyInstance();
    buildScene();
    Director* d = Director::getInstance();
    for (auto _ : state) d->step(1.0 / 60);
    state.counters["actions"] = static_cast<double>(d->getActionManager()->getNumberOfRunningActions());
    Director::destroyInstance();
}

void BM_FrameUpdateAndDraw(benchmark::State& state) {
    Director::destroyInstance();
    buildScene();
    Director* d = Director::getInstance();
    CountingRenderer renderer;
    d->setRenderer(&renderer);
    for (auto _ : state) d->step(1.0 / 60);
    benchmark::DoNotOptimize(renderer.vertices);
    d->setRenderer(nullptr);
    Director::destroyInstance();
}

// A store file in a fresh temporary directory, with the game's usual few dozen keys.
struct StoreFile {
    StoreFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "picturo-bench-store-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : "";
        path = dir + "/store.sqlite";
    }
    ~StoreFile() {
        KeyValueStore::destroyInstance();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    KeyValueStore* open(bool wal) {
        KeyValueStore::destroyInstance();
        KeyValueStore* s = KeyValueStore::getInstance();
        s->setWriteAheadLog(wal);
        s->open(path);
        for (int i = 0; i < 40; ++i) s->setIntegerForKey("ach_" + std::to_string(i), i);
        s->flush();
        return s;
    }
    std::string dir, path;
};

// One earn or pay committed at once: the balance and what it bought (a hint's record), then the commit.
// Arg 1: the write-ahead log (desktop, phone); 0: a rollback journal (the browser).
void BM_StoreCommitOfAPurchase(benchmark::State& state) {
    StoreFile file;
    KeyValueStore* s = file.open(state.range(0) == 1);
    int coins = 50;
    for (auto _ : state) {
        s->setIntegerForKey("coins", ++coins);
        s->setStringForKey("hints_exposed", std::to_string(coins % 7));
        s->flush();
    }
    state.counters["wal"] = s->isWriteAheadLog() ? 1 : 0;
}

// The first open after a kill: the log left beside the file is checked to be its own (on a copy)
// before it is applied.
void BM_StoreOpenAfterAKill(benchmark::State& state) {
    StoreFile file;
    KeyValueStore* s = file.open(true);
    s->setIntegerForKey("coins", 77);
    s->flush();
    const std::string keep = file.dir + "/kept";
    std::filesystem::copy_file(file.path, keep);
    std::filesystem::copy_file(file.path + "-wal", keep + "-wal");
    KeyValueStore::destroyInstance();
    for (auto _ : state) {
        state.PauseTiming();
        KeyValueStore::destroyInstance();
        for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(file.path + side);
        std::filesystem::copy_file(keep, file.path);
        std::filesystem::copy_file(keep + "-wal", file.path + "-wal");
        state.ResumeTiming();
        KeyValueStore::getInstance()->open(file.path);
        benchmark::DoNotOptimize(KeyValueStore::getInstance()->getIntegerForKey("coins"));
    }
}

}  // namespace

BENCHMARK(BM_StoreCommitOfAPurchase)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Apply(smokeOnce);
BENCHMARK(BM_StoreOpenAfterAKill)->Unit(benchmark::kMicrosecond)->Apply(smokeOnce);

// Repetitions give the median per frame in the aggregate rows.
BENCHMARK(BM_FrameUpdate)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Apply(smokeOnce);
BENCHMARK(BM_FrameUpdateAndDraw)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Apply(smokeOnce);
BENCHMARK_MAIN();
