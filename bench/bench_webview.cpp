// What a web view costs: laying a bundled page out (once per load), and one frame with the page shown
// (the display list replayed at a scroll position), both into a counting renderer (the CPU work of
// the view alone) and offscreen with SDL's software renderer at the game's 1080 × 1920 frame.
#include <benchmark/benchmark.h>
#include "bench/Smoke.h"

#include <string>

#include "engine/backend/html/BundledPages.h"
#include "engine/backend/html/HtmlWebView.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/Renderer.h"
#include "engine/resource/FileUtils.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kFrameW = 1080, kFrameH = 1920;
constexpr float kDesignH = 1416;

class CountingRenderer : public eng::Renderer {
public:
    void drawTriangles(const eng::Texture*, const eng::Vertex*, int, const int*, int indexCount) override {
        triangles += indexCount / 3;
        ++calls;
    }
    long triangles = 0, calls = 0;
};

void setUp() {
    eng::Director* d = eng::Director::getInstance();
    d->setFrameSize({kFrameW, kFrameH});
    d->setDesignResolutionSize(800, kDesignH);
    eng::FileUtils::getInstance()->setSearchPaths({PICTURO_ASSETS_DIR});
    eng::BundledPages::clearHosts();
    eng::BundledPages::addHost("pages.bench");
}

const char* page(int which) {
    return which == 0 ? "https://pages.bench/index1.html" : "https://pages.bench/license";
}

void BM_WebViewLayout(benchmark::State& state) {
    setUp();
    eng::HtmlWebView view;
    view.setFrame(eng::Rect(0, 0, 800, kDesignH));
    for (auto _ : state) {
        view.loadUrl(page(static_cast<int>(state.range(0))));
        benchmark::DoNotOptimize(view.pageHeight());
    }
    state.SetLabel(state.range(0) == 0 ? "more-apps page" : "terms page");
}
BENCHMARK(BM_WebViewLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(smokeOnce);

void BM_WebViewFrameCounting(benchmark::State& state) {
    setUp();
    eng::HtmlWebView view;
    view.setFrame(eng::Rect(0, 0, 800, kDesignH));
    view.loadUrl(page(static_cast<int>(state.range(0))));
    CountingRenderer counter;
    for (auto _ : state) {
        counter.triangles = counter.calls = 0;
        view.drawOverlay(counter);
    }
    state.counters["triangles"] = static_cast<double>(counter.triangles);
    state.counters["calls"] = static_cast<double>(counter.calls);
    state.counters["layouts"] = view.layoutCount();
}
BENCHMARK(BM_WebViewFrameCounting)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(smokeOnce);

// A whole frame offscreen: clear, the scene, the page. Against it: the empty frame (0), and a scene
// of one full-screen colour layer (2), the least a game screen draws.
void BM_WebViewFrameOffscreen(benchmark::State& state) {
    setUp();
    const bool withPage = state.range(0) == 1;
    eng::OffscreenRenderer off(kFrameW, kFrameH);
    eng::RefPtr<eng::Scene> scene(eng::Scene::create());
    if (state.range(0) == 2)
        scene->addChild(eng::LayerColor::create(eng::Color4B(40, 60, 90, 255), 800, kDesignH));
    std::unique_ptr<eng::HtmlWebView> view;
    if (withPage) {
        view = std::make_unique<eng::HtmlWebView>();
        view->setFrame(eng::Rect(0, 0, 800, kDesignH));
        view->loadUrl(page(1));
    }
    for (auto _ : state)
        off.renderNode(scene.get(), eng::Size(800, kDesignH), eng::Color4B(0, 0, 0, 255), true);
    state.counters["draw_calls"] = off.renderer().drawCallCount();
    state.counters["copies"] = off.renderer().copyCount();
    state.counters["fills"] = off.renderer().fillCount();
    state.counters["triangles"] = off.renderer().triangleCount();
    state.SetLabel(withPage              ? "with the terms page"
                   : state.range(0) == 2 ? "one colour layer"
                                         : "empty frame");
}
BENCHMARK(BM_WebViewFrameOffscreen)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(smokeOnce);

}  // namespace

BENCHMARK_MAIN();
