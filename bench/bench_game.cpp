// The game as a player feels it, on the release build: the software-rendered frame of the busiest
// screens at 1080 × 1920 (the window without a GPU, a virtual display, every screenshot), a screenshot
// end to end, the update of the busiest frame, and headless play speed.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "bench/BenchGame.h"
#include "bench/Smoke.h"
#include "bench/StartPictures.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlFrameLoop.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/base/Ref.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/Texture.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/host/HostCalls.h"
#include "game/play/GameScene.h"
#include "game/screens/SplashScene.h"

namespace {

constexpr int kW = 1080, kH = 1920;

// CPU time of the whole process, every thread, user and system.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void renderFrames(benchmark::State& state, eng::OffscreenRenderer& off) {
    auto* d = eng::Director::getInstance();
    for (auto _ : state) off.renderNode(d->getRunningScene(), d->getDesignResolutionSize());
    state.counters["copies"] = off.renderer().copyCount();
    state.counters["draw_calls"] = off.renderer().drawCallCount();
    state.counters["resampled"] = static_cast<double>(off.renderer().resampledCount());
}

// The puzzle screen with its four pictures.
void BM_SoftwareFramePuzzle(benchmark::State& state) {
    BenchGame game;
    if (!game.ok() || !game.openPuzzle()) return state.SkipWithError("no puzzle screen");
    eng::OffscreenRenderer off(kW, kH);
    renderFrames(state, off);
}
BENCHMARK(BM_SoftwareFramePuzzle)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(smokeOnce);

// The completion overlay over the solved board.
void BM_SoftwareFrameOverlay(benchmark::State& state) {
    BenchGame game;
    if (!game.ok() || !game.openPuzzle() || !game.solve()) return state.SkipWithError("no overlay");
    eng::OffscreenRenderer off(kW, kH);
    renderFrames(state, off);
}
BENCHMARK(BM_SoftwareFrameOverlay)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(smokeOnce);

// A screenshot as the automation takes it: render, encode, write.
void BM_Screenshot(benchmark::State& state) {
    BenchGame game;
    if (!game.ok() || !game.openPuzzle() || !game.solve()) return state.SkipWithError("no overlay");
    const std::string path = (std::filesystem::temp_directory_path() / "picturo-bench-shot.png").string();
    for (auto _ : state) {
        if (!eng::OffscreenRenderer::saveScreenshot(path)) return state.SkipWithError("screenshot failed");
    }
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(smokeOnce);

// The busiest update: a watched video on the completion overlay sends 13 coins flying into the balance;
// the frames of their flight, one at a time (the update alone, no drawing).
void BM_UpdateWithCoinsInFlight(benchmark::State& state) {
    BenchGame game;
    if (!game.ok() || !game.openPuzzle()) return state.SkipWithError("no puzzle screen");
    auto* d = eng::Director::getInstance();
    d->setRenderer(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        game.solve();
        while (game.puzzle() && game.puzzle()->getLevelUpLayer()) {  // every tenth: not this screen
            game.continueToNext();
            game.solve();
        }
        GameScene* s = game.puzzle();
        if (!s || !s->getCompletionOverlay()) return state.SkipWithError("no completion overlay");
        PCShowRewardVideo("10_MORE_COINS");
        handleVideoCompleted();  // 3 + 10 coins take off, one after another
        state.ResumeTiming();
        eng::HeadlessRunner().frames(120);
    }
    state.counters["frames_per_iteration"] = 120;
}
BENCHMARK(BM_UpdateWithCoinsInFlight)->Unit(benchmark::kMicrosecond)->Iterations(benchIterations(20));

// Headless play: puzzles solved and continued per second of wall time, and the speed-up over the
// simulated time they take.
void BM_HeadlessPlay(benchmark::State& state) {
    BenchGame game;
    if (!game.ok() || !game.openPuzzle()) return state.SkipWithError("no puzzle screen");
    eng::HeadlessRunner runner;
    const double simStart = runner.time();
    int puzzles = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!game.solve() || !game.continueToNext()) return state.SkipWithError("play stopped");
        ++puzzles;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.counters["puzzles_per_s"] = puzzles / wall;
    state.counters["x_real_time"] = (runner.time() - simStart) / wall;
}
BENCHMARK(BM_HeadlessPlay)->Unit(benchmark::kMillisecond)->Iterations(benchIterations(100))->UseRealTime();

// Start-up as the player waits for it, at w1600, headless with the pictures arriving as they do in a
// window: the launch (catalogue, store, the splash asking for every shared picture and sheet) to its
// first frame drawn offscreen (the iteration's time); then frames at 60 Hz, as a window paces them,
// until every preloaded picture is cached: its wall time, and the CPU time of the whole start on every
// thread (what the start costs a device, against the bare decode of the same pictures).
void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        const double cpuStart = processCpuSeconds();
        const auto start = Clock::now();
        BenchGame game(eng::Size(kW, kH), false, false);  // launched, its first frame stepped
        if (!game.ok()) return state.SkipWithError("launch failed");
        auto* d = eng::Director::getInstance();
        const auto stepped = Clock::now();
        eng::OffscreenRenderer off(kW, kH);
        off.renderNode(d->getRunningScene(), d->getDesignResolutionSize());
        const auto firstFrame = Clock::now();
        state.counters["first_step_ms"] = ms(start, stepped);
        state.counters["first_frame_ms"] = ms(start, firstFrame);
        state.SetIterationTime(std::chrono::duration<double>(firstFrame - start).count());
        auto splash = [d] {
            eng::Scene* s = d->getRunningScene();
            return s ? dynamic_cast<SplashScene*>(s->getChildren().empty() ? nullptr : s->getChildren()[0])
                     : nullptr;
        };
        const auto giveUp = start + std::chrono::seconds(20);
        auto next = Clock::now();
        while (splash() && !splash()->isPreloaded() && Clock::now() < giveUp) {
            next += std::chrono::microseconds(16'667);
            std::this_thread::sleep_until(next);
            d->step(1.0 / 60);
        }
        if (!splash() || !splash()->isPreloaded()) return state.SkipWithError("the preload never ended");
        state.counters["cached_ms"] = ms(start, Clock::now());
        state.counters["start_cpu_ms"] = (processCpuSeconds() - cpuStart) * 1000;
    }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(benchIterations(5));

// The baseline: the same pictures decoded one after another on one thread, nothing else. Arg 0: the
// engine's decode; arg 1: SDL_image's loaders (libpng and libwebp as SDL_image drives them), the decode
// the start was first measured against, kept as the fixed amount of work the start is compared with.
void BM_BareDecodeOfTheStartUpPictures(benchmark::State& state) {
    const bool stock = state.range(0) == 1;
    if (stock) IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP);
    const std::string root = BenchGame::assetsDir() + "/";
    std::vector<std::string> bytes;
    for (const std::string f : kStartPictures) {
        SDL_RWops* rw = SDL_RWFromFile((root + f).c_str(), "rb");
        if (!rw) continue;
        std::string b(static_cast<size_t>(SDL_RWsize(rw)), '\0');
        SDL_RWread(rw, b.data(), 1, b.size());
        SDL_RWclose(rw);
        bytes.push_back(std::move(b));
    }
    for (auto _ : state) {
        for (const std::string& b : bytes) {
            std::string error;
            SDL_FreeSurface(
                stock ? IMG_Load_RW(SDL_RWFromConstMem(b.data(), static_cast<int>(b.size())), 1)
                      : eng::Texture::decode(reinterpret_cast<const uint8_t*>(b.data()), b.size(), error));
        }
    }
    state.counters["pictures"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_BareDecodeOfTheStartUpPictures)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(smokeOnce);

// Resident memory over the whole game played headless: after the first 100 puzzles (caches warm) and
// after the last, and the process's peak.
void BM_ResidentOverTheWholeGame(benchmark::State& state) {
    for (auto _ : state) {
        BenchGame game;
        if (!game.ok() || !game.openPuzzle()) return state.SkipWithError("no puzzle screen");
        long after100 = 0;
        int played = 0;
        while (!ZGame::getInstance()->isGameOvered()) {
            if (!game.solve() || !game.continueToNext()) break;
            // Read as an automation client reads them; kept, they would fill up to their bound (the
            // newest 10,000 entries, about 2 MiB), which is not the game's drift.
            game.drainRecords();
            if (++played == 100) after100 = residentKiB();
        }
        state.counters["puzzles"] = played;
        state.counters["rss_after_100_MiB"] = after100 / 1024.0;
        state.counters["rss_at_end_MiB"] = residentKiB() / 1024.0;
        state.counters["drift_MiB"] = (residentKiB() - after100) / 1024.0;
        state.counters["peak_MiB"] = peakResidentKiB() / 1024.0;
    }
}
BENCHMARK(BM_ResidentOverTheWholeGame)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The peak resident over the whole road a player takes, headless at 1080 × 1920 (w1600): the launch and
// the splash, the home screen, its daily reward claimed, the store opened and closed, then puzzles
// played one after another. The peak is read at each milestone, so what grows with the puzzles played
// shows as the figures after 30, 100 and 300 puzzles climbing above the one at home. The peak starts
// over at the benchmark's start (run it alone all the same: what earlier benchmarks left allocated stays
// resident).
void BM_PeakOverTheRoad(benchmark::State& state) {
    const int puzzles = static_cast<int>(state.range(0));
    for (auto _ : state) {
        resetPeakResident();
        BenchGame game;
        if (!game.ok() || !game.goHome()) return state.SkipWithError("no home screen");
        state.counters["peak_home_MiB"] = peakResidentKiB() / 1024.0;
        if (!game.claimDailyReward()) return state.SkipWithError("the daily reward was not claimed");
        if (!game.visitStore()) return state.SkipWithError("the store did not open and close");
        state.counters["peak_store_MiB"] = peakResidentKiB() / 1024.0;
        if (!game.play()) return state.SkipWithError("no puzzle screen");
        int played = 0;
        while (played < puzzles && !ZGame::getInstance()->isGameOvered()) {
            if (!game.solve() || !game.continueToNext()) {
                const std::string where =
                    "stuck at puzzle index " + std::to_string(ZGame::getInstance()->getIndex());
                return state.SkipWithError(where.c_str());
            }
            game.drainRecords();
            ++played;
            for (int milestone : {30, 100, 300})
                if (played == milestone)
                    state.counters["peak_" + std::to_string(milestone) + "_MiB"] = peakResidentKiB() / 1024.0;
        }
        state.counters["puzzles"] = played;
        state.counters["peak_MiB"] = peakResidentKiB() / 1024.0;
        state.counters["rss_at_end_MiB"] = residentKiB() / 1024.0;
    }
}
BENCHMARK(BM_PeakOverTheRoad)
    ->Apply([](benchmark::internal::Benchmark* b) { b->Arg(benchSmoke() ? 2 : 300); })
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The window's frame loop from the launch, through the splash (its pictures decoding meanwhile), the
// home screen and its daily reward, over 100 puzzles played at a player's pace (one touch every 15
// frames), unpaced so it does not take real minutes: the longest the main thread spent on one frame's update
// (input, timers, actions, pictures handed over) and on its drawing. The next puzzle's pictures arrive
// from the decoder thread while the frames go on. SDL's dummy video driver: software drawing.
void BM_WindowLoopStalls(benchmark::State& state) {
    const int puzzles = static_cast<int>(state.range(0));
    for (auto _ : state) {
        BenchGame game(eng::Size(kW, kH), true);
        auto* window = dynamic_cast<eng::SdlWindow*>(eng::Application::getView());
        if (!game.ok() || !window) return state.SkipWithError("no window");
        eng::SdlInput input(*window);
        eng::SdlFrameLoop loop(*window, input);
        loop.setPaced(false);
        uint64_t frame = 0;
        // A puzzle takes a player well under 2,000 frames, the level-up's roll included.
        const uint64_t maxFrames = 2'000 * static_cast<uint64_t>(puzzles) + 600;
        loop.run([&] {
            if (++frame % 15 == 0 || frame % 15 == 1) {
                const auto t0 = std::chrono::steady_clock::now();
                const int played = frame > 30 ? game.playStep() : 0;
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                // BENCH_TRACE=1 names the touches whose handling (set-ups) took the longest.
                if (std::getenv("BENCH_TRACE") && ms > 2) {
                    GameScene* s = game.puzzle();
                    std::fprintf(stderr,
                                 "frame %llu: touch handled in %.2f ms, index %d, level-up %d, overlay %d\n",
                                 static_cast<unsigned long long>(frame), ms, ZGame::getInstance()->getIndex(),
                                 s && s->getLevelUpLayer(), s && s->getCompletionOverlay());
                }
                if (played >= puzzles) return false;
            }
            return frame < maxFrames;
        });
        if (frame >= maxFrames) {
            GameScene* s = game.puzzle();
            const std::string where = "the player is stuck at index " +
                                      std::to_string(ZGame::getInstance()->getIndex()) +
                                      (game.home() ? ", on the home screen"
                                       : s         ? ""
                                                   : ", not on the puzzle screen") +
                                      (s && s->getLevelUpLayer() ? ", level-up shown" : "") +
                                      (s && s->getCompletionOverlay() ? ", overlay shown" : "") +
                                      (game.openDialog() ? ", a dialog open" : "");
            return state.SkipWithError(where.c_str());
        }
        const auto& st = loop.stats();
        state.counters["frames"] = static_cast<double>(st.frames);
        state.counters["longest_update_ms"] = st.longestUpdateMs;
        state.counters["updates_over_4ms"] = static_cast<double>(st.updatesOver4Ms);
        state.counters["longest_draw_ms"] = st.longestDrawMs;
        state.counters["longest_frame_ms"] = st.longestFrameMs;
        state.counters["frames_over_16_7ms"] = static_cast<double>(st.framesOver16_7Ms);
        state.counters["p99_frame_ms"] = st.percentileMs(0.99);
        // The process's peak: what the whole session held at its most (run this benchmark alone).
        state.counters["peak_MiB"] = peakResidentKiB() / 1024.0;
    }
}
// A smoke run plays two puzzles: enough to prove the loop and its player still work.
BENCHMARK(BM_WindowLoopStalls)
    ->Apply([](benchmark::internal::Benchmark* b) { benchSmoke() ? b->Arg(2) : b->Arg(10)->Arg(100); })
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The preload alone: every shared picture and sheet texture decoded one by one on the calling thread
// (1), and queued on the pool and handed over as the frame loop does (0: one thread per usable core, at
// most 4; the wait for the workers stands for the frames the splash animates meanwhile).
void BM_PreloadPictures(benchmark::State& state) {
    const std::vector<std::string> names = {
        "menu-shadow.png",  "daily_rewards_coins.png", "logo.png",        "dialog.png",   "background.webp",
        "img-border.png",   "white-button.png",        "img-bg.png",      "img-mask.png", "rgba4_pack1.webp",
        "rgba4_pack2.webp", "rgba8_pack1.png",         "rgba8_pack2.png", "consent.png"};
    eng::FileUtils::getInstance()->setSearchPaths({BenchGame::assetsDir()});
    eng::FileUtils::getInstance()->setSearchResolutionsOrder({"w1600"});
    for (auto _ : state) {
        eng::TextureCache* cache = eng::TextureCache::getInstance();
        if (state.range(0) == 1) {
            cache->addImages(names);
        } else {
            bool done = false;
            cache->addImagesAsync(names, [&done] { done = true; });
            while (!done) {
                cache->waitForAsyncDecodes();
                cache->processAsyncCompletions();
            }
        }
        state.PauseTiming();
        eng::TextureCache::destroyInstance();
        eng::AutoreleasePool::current().drain();
        state.ResumeTiming();
    }
    eng::FileUtils::destroyInstance();
}
BENCHMARK(BM_PreloadPictures)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(smokeOnce);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
