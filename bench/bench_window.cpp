// The game in a real window, as a player sees it: every screen of a first run (the splash, the terms,
// the consent, home with its daily reward, the store, more apps, puzzles up to the level-up and past
// it), each frame timed from the start of its drawing to the end of its present, and the interval
// between presents, reported per screen, per hand-over and for each dialog's first frame.
//
// The window is whatever SDL's video driver gives: the dummy driver by default; run it under X
// (scripts/bench runs it in an Xvfb of its own) with SDL_VIDEODRIVER=x11, and the renderer SDL picks or
// SDL_RENDER_DRIVER=software.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchGame.h"
#include "bench/ScreenFrames.h"
#include "bench/Smoke.h"
#include "engine/backend/sdl/SdlFrameLoop.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "game/core/ZGame.h"
#include "game/play/GameScene.h"
#include "game/play/HintDialog.h"
#include "game/privacy/PrivacyScene.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "game/rewards/RateAppDialog.h"
#include "game/rewards/StoreDialog.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MoreAppsScene.h"
#include "game/screens/SplashScene.h"

namespace {

std::string screenOf(eng::Scene* scene) {
    if (!scene) return "none";
    eng::Node* z = scene->getChildByName("z_layer");
    eng::Node* layer = z ? z : scene->getChildren().empty() ? nullptr : scene->getChildren()[0];
    if (dynamic_cast<SplashScene*>(layer)) return "splash";
    if (auto* p = dynamic_cast<PrivacyScene*>(layer)) return p->isConsentPage() ? "consent" : "terms";
    if (dynamic_cast<HomeScene*>(layer)) return "home";
    if (dynamic_cast<MoreAppsScene*>(layer)) return "more apps";
    if (auto* g = dynamic_cast<GameScene*>(layer)) {
        if (g->getLevelUpLayer()) return "level-up";
        if (g->getCompletionOverlay()) return "puzzle solved";
        return "puzzle";
    }
    return "other";
}

std::string shownNow(const BenchGame& game) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (auto* t = dynamic_cast<eng::TransitionScene*>(scene)) return "slide to " + screenOf(t->getInScene());
    std::string shown = screenOf(scene);
    if (eng::Node* d = game.openDialog()) {
        const char* name = dynamic_cast<DailyRewardsDialog*>(d) ? "daily rewards"
                           : dynamic_cast<StoreDialog*>(d)      ? "store"
                           : dynamic_cast<RateAppDialog*>(d)    ? "rate"
                           : dynamic_cast<HintDialog*>(d)       ? "hint"
                                                                : "dialog";
        shown += std::string(": ") + name;
    }
    return shown;
}

// Arg: puzzles played (12: the level-up after the tenth and two more). Paced at 60 Hz as a player
// sees it, except in a smoke run.
void BM_WindowRoad(benchmark::State& state) {
    const int puzzles = static_cast<int>(state.range(0));
    for (auto _ : state) {
        BenchGame game(eng::Size(1080, 1920), true);
        auto* window = dynamic_cast<eng::SdlWindow*>(eng::Application::getView());
        if (!game.ok() || !window) return state.SkipWithError("no window");
        game.askForTerms();
        game.setVisitsEveryScreen(true);
        eng::SdlInput input(*window);
        eng::SdlFrameLoop loop(*window, input);
        loop.setPaced(!benchSmoke());
        ScreenFrames frames;
        const bool trace = std::getenv("BENCH_TRACE") != nullptr;
        // BENCH_TRACE_MEMORY=1 names the frames on which the process's peak rose by half a MiB or more:
        // which screen holds the road's peak.
        const bool traceMemory = std::getenv("BENCH_TRACE_MEMORY") != nullptr;
        long peakSeen = 0;
        loop.setFrameObserver([&](const eng::SdlFrameLoop::FrameTiming& t) {
            const std::string shown = shownNow(game);
            frames.add(shown, t);
            if (traceMemory) {
                if (const long peak = peakResidentKiB(); peak >= peakSeen + 512) {
                    // malloc's heaps in use and free (free but resident is what fragmentation costs), and
                    // the blocks it mapped apart.
                    const struct mallinfo2 m = mallinfo2();
                    std::fprintf(
                        stderr,
                        "frame %llu (%s): peak %.1f MiB, resident %.1f MiB; heap used %.1f, free %.1f, "
                        "mapped %.1f MiB\n",
                        static_cast<unsigned long long>(t.frame), shown.c_str(), peak / 1024.0,
                        residentKiB() / 1024.0, m.uordblks / 1048576.0, m.fordblks / 1048576.0,
                        m.hblkhd / 1048576.0);
                    peakSeen = peak;
                }
            }
            // BENCH_TRACE=1 names every frame over budget.
            if (trace && t.updateMs + t.renderMs > 1000.0 / 60)
                std::fprintf(stderr,
                             "frame %llu (%s): update %.2f ms, render %.2f ms (present %.2f), cpu %.2f ms\n",
                             static_cast<unsigned long long>(t.frame), shown.c_str(), t.updateMs, t.renderMs,
                             t.presentMs, t.cpuMs);
        });
        uint64_t frame = 0;
        const uint64_t maxFrames = 2'000 * static_cast<uint64_t>(puzzles) + 3'000;
        loop.run([&] {
            if (++frame % 15 == 0 || frame % 15 == 1) {
                if (frame > 30 && game.playStep() >= puzzles) return false;
            }
            return frame < maxFrames;
        });
        if (frame >= maxFrames) {
            const std::string where = "the player is stuck at index " +
                                      std::to_string(ZGame::getInstance()->getIndex()) + ", " +
                                      shownNow(game);
            return state.SkipWithError(where.c_str());
        }
        frames.print(stderr);
        if (const char* out = std::getenv("BENCH_SCREENS_OUT")) {
            if (!frames.writeJson(out)) std::fprintf(stderr, "bench: cannot write %s\n", out);
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(SDL_GetRenderer(window->sdlWindow()), &info);
        std::fprintf(stderr, "video %s, renderer %s\n", SDL_GetCurrentVideoDriver(),
                     info.name ? info.name : "?");
        state.counters["frames"] = frames.frames();
        state.counters["frames_over_16_7ms"] = frames.framesOverBudget();
        state.counters["p99_frame_ms"] = frames.percentileCostMs(0.99);
        state.counters["longest_frame_ms"] = frames.percentileCostMs(1);
        state.counters["p99_frame_cpu_ms"] = frames.percentileCpuMs(0.99);
        state.counters["frames_over_16_7ms_in_cpu"] = frames.framesOverBudgetInCpu();
        state.counters["peak_MiB"] = peakResidentKiB() / 1024.0;
        for (const auto& [label, f] : frames.byLabel()) {
            if (label.find(" -> ") != std::string::npos || label.rfind("first frame: ", 0) == 0)
                state.counters[label + " ms"] = f.percentile(f.costMs, 1);
        }
    }
}
BENCHMARK(BM_WindowRoad)
    ->Apply([](benchmark::internal::Benchmark* b) { b->Arg(benchSmoke() ? 1 : 12); })
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
