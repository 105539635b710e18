// What the scene graph costs on top of SDL: N sprites drawn through Node::visit and SdlRenderer, against a
// plain loop that copies the very same sprites with SDL_RenderCopy (what SdlRenderer does with them on the
// software renderer) and one that submits them as one SDL_RenderGeometry call, all offscreen with SDL's
// software renderer at an 800 × 1200 frame. Prints the medians per N and the ratios, and what the
// traversal alone costs.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include "bench/Smoke.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/Renderer.h"
#include "engine/resource/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kFrameW = 800, kFrameH = 1200;
constexpr int kSpriteSize = 16;

struct Placement {
    float x, y;
};

std::vector<Placement> placements(int n) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> px(0, kFrameW), py(0, kFrameH);
    std::vector<Placement> out;
    for (int i = 0; i < n; ++i) out.push_back({px(rng), py(rng)});
    return out;
}

eng::Texture* makeSpriteTexture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSpriteSize, kSpriteSize, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
    return eng::Texture::createWithSurface(s, "bench-sprite");
}

// A root node holding n sprites of `tex` at their placements.
eng::Node* spriteTree(eng::Texture* tex, int n) {
    eng::Node* root = eng::Node::create();
    for (const Placement& p : placements(n)) {
        eng::Sprite* s = eng::Sprite::createWithTexture(tex);
        s->setPosition(p.x, p.y);
        root->addChild(s);
    }
    return root;
}

void BM_SceneGraphSprites(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    eng::Director::getInstance()->setFrameSize({kFrameW, kFrameH});
    eng::Director::getInstance()->setDesignResolutionSize(kFrameW, kFrameH);
    eng::OffscreenRenderer off(kFrameW, kFrameH);
    eng::RefPtr<eng::Texture> tex(makeSpriteTexture());
    eng::RefPtr<eng::Node> root(spriteTree(tex, n));
    for (auto _ : state) off.renderNode(root, eng::Size(kFrameW, kFrameH));
    state.counters["drawCalls"] = off.renderer().drawCallCount();
    state.counters["copies"] = off.renderer().copyCount();
    root.reset();
    tex.reset();
    eng::AutoreleasePool::current().drain();
}

// The traversal alone (transforms, vertices, batching bookkeeping) into a renderer that keeps nothing:
// what the scene graph itself costs, apart from SDL's rasteriser.
class DiscardingRenderer : public eng::Renderer {
public:
    void drawTriangles(const eng::Texture*, const eng::Vertex* v, int vc, const int*, int) override {
        benchmark::DoNotOptimize(v);
        vertices += vc;
    }
    long vertices = 0;
};

void BM_SceneGraphTraversalOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    eng::RefPtr<eng::Texture> tex(makeSpriteTexture());
    eng::RefPtr<eng::Node> root(spriteTree(tex, n));
    DiscardingRenderer sink;
    for (auto _ : state) root->visit(sink, eng::AffineTransform::identity());
    root.reset();
    tex.reset();
    eng::AutoreleasePool::current().drain();
}

// The plain loops' software target and their one sprite picture, made with SDL alone.
struct PlainTarget {
    PlainTarget() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_Surface* pic =
            SDL_CreateRGBSurfaceWithFormat(0, kSpriteSize, kSpriteSize, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(pic, nullptr, SDL_MapRGBA(pic->format, 200, 120, 40, 255));
        texture = SDL_CreateTextureFromSurface(renderer, pic);
        SDL_FreeSurface(pic);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    ~PlainTarget() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

void BM_PlainGeometryLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PlainTarget target;
    SDL_Renderer* r = target.renderer;
    SDL_Texture* tex = target.texture;
    // The quads the scene graph makes: centred on each position, y flipped to SDL's top-left origin.
    const std::vector<Placement> where = placements(n);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    const SDL_Color white{255, 255, 255, 255};
    const float h = kSpriteSize / 2.0f;
    for (const Placement& p : where) {
        const int base = static_cast<int>(vertices.size());
        const float x0 = p.x - h, x1 = p.x + h, y0 = kFrameH - (p.y - h), y1 = kFrameH - (p.y + h);
        vertices.push_back({{x0, y0}, white, {0, 1}});
        vertices.push_back({{x1, y0}, white, {1, 1}});
        vertices.push_back({{x1, y1}, white, {1, 0}});
        vertices.push_back({{x0, y1}, white, {0, 0}});
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderGeometry(r, tex, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        SDL_RenderFlush(r);
    }
}

// The same sprites as one SDL_RenderCopy each: what the software renderer's quad copies cost in SDL alone.
void BM_PlainCopyLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PlainTarget target;
    SDL_Renderer* r = target.renderer;
    SDL_Texture* tex = target.texture;
    const std::vector<Placement> where = placements(n);
    const float h = kSpriteSize / 2.0f;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Placement& p : where) {
            const SDL_FRect dst{p.x - h, kFrameH - (p.y + h), static_cast<float>(kSpriteSize),
                                static_cast<float>(kSpriteSize)};
            SDL_RenderCopyF(r, tex, nullptr, &dst);
        }
        SDL_RenderFlush(r);
    }
}

BENCHMARK(BM_SceneGraphSprites)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(smokeOnce);
BENCHMARK(BM_SceneGraphTraversalOnly)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(smokeOnce);
BENCHMARK(BM_PlainGeometryLoop)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(smokeOnce);
BENCHMARK(BM_PlainCopyLoop)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(smokeOnce);

// Keeps the median of each run so main can print the ratio.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"500", "2000"}) {
        const std::string graph = std::string("BM_SceneGraphSprites/") + n;
        const std::string plain = std::string("BM_PlainGeometryLoop/") + n;
        if (!reporter.medians.count(graph) || !reporter.medians.count(plain)) continue;
        const double g = reporter.medians[graph], p = reporter.medians[plain];
        const std::string walk = std::string("BM_SceneGraphTraversalOnly/") + n;
        const double t = reporter.medians.count(walk) ? reporter.medians[walk] : 0.0;
        const std::string copy = std::string("BM_PlainCopyLoop/") + n;
        const double c = reporter.medians.count(copy) ? reporter.medians[copy] : 0.0;
        // The scene graph copies its sprites on this (software) renderer: its own baseline is the plain copy
        // loop; the geometry loop is what every sprite cost before.
        std::printf(
            "%s sprites: scene graph %.1f us/frame; plain SDL_RenderCopy %.1f us (ratio %.2f); plain "
            "SDL_RenderGeometry %.1f us (ratio %.2f); traversal alone %.1f us\n",
            n, g, c, c > 0 ? g / c : 0.0, p, p > 0 ? g / p : 0.0, t);
    }
    benchmark::Shutdown();
    return 0;
}
