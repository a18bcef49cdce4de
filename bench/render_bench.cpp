// Speed of drawing. BM_WindowLoop is the window's loop as a player leaves it running, paced to 60
// frames a second as it is without vsync: a still main menu and level 105 in play, each with the
// still screen resting and without, CPU of the whole process per second of real time (so a
// still menu's cost and the level's are both in one run). BM_WindowFrame is what a player gets: one
// turn of the window's loop (events, the game's frame, drawing with the window's antialiasing, the
// swap; vsync off) at level 105, at the window sizes the layout is made for. BM_RenderFrame draws
// the same frame into an offscreen target of the same kind and waits for the GPU, against
// BM_ClearFrame, a frame that only clears: the pair measures the drawing itself. Needs a display
// (under Xvfb: xvfb-run -a -s "-screen 0 2560x1600x24" build/bin/maze3d-bench
// --benchmark_filter=Frame).

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <time.h>

#include <cstdlib>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "platform/desktop/desktop_platform.hpp"
#include "platform/sdk/locale_device_bridge.hpp"
#include "tests/support/harness.hpp"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// CPU time of the whole process so far, the driver's drawing threads included: a software
// rasteriser's cost, which the wall time hides behind its threads.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The window and a runtime showing a level, made once for every benchmark of the run.
struct RenderBench {
    std::unique_ptr<desktop::DesktopPlatform> platform;
    std::unique_ptr<sdk::LocaleDeviceBridge> bridge;
    std::unique_ptr<sdk::SimulatedSdks> sdks;
    std::unique_ptr<engine::Runtime> rt;
    std::string problem;
    int shown = 0;

    static RenderBench& get() {
        static RenderBench bench;
        return bench;
    }
    RenderBench() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            problem = "no display (run under xvfb-run -a)";
            return;
        }
        desktop::DesktopOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        o.audio = false;
        o.openUrls = false;
        o.assetsDir = testing_support::GameHarness::assetsDir();
        platform = desktop::DesktopPlatform::create(o);
        if (!platform) {
            problem = "no window or GL on this display";
            return;
        }
        bridge = std::make_unique<sdk::LocaleDeviceBridge>(platform->device());
        sdks = std::make_unique<sdk::SimulatedSdks>(sdk::SimulatedSdksOptions{});
        rt = std::make_unique<engine::Runtime>(platform->services(*bridge, *sdks),
                                               engine::RuntimeOptions{{}, o.assetsDir});
        game::registerScenes(*rt);
    }
    ~RenderBench() {
        rt.reset();  // before the device and mixer it uses
        platform.reset();
    }
    // Level `level` in the "Game" scene, its camera settled behind the ball.
    bool showLevel(int level) {
        if (!rt) return false;
        if (level == shown) return true;  // the library calls a benchmark several times
        shown = level;
        rt->settings().setInt(game::keys::clevel, level);
        rt->loadSceneNow(game::scenes::Game);
        for (int i = 0; i < 90; ++i) rt->frame(1.0 / 60);
        // The first frames upload the level and compile what the driver compiles lazily.
        for (int i = 0; i < 3; ++i) platform->renderOffscreen(rt->world(), kWidth, kHeight);
        return true;
    }
    // The main menu as a player finds it, left alone past its first moments (the side controls'
    // lock, the buttons' fade-in).
    bool showMainMenu() {
        shown = 0;
        rt->loadSceneNow(game::scenes::First);
        for (int i = 0; i < 60 * 5; ++i) rt->frame(1.0 / 60);
        return rt->activeScene() == game::scenes::Splash ||
               (problem = "the main menu did not open", false);
    }
    // The window at this size, the game laid out for it (false if the display will not have it).
    bool resize(int width, int height) {
        SDL_SetWindowSize(platform->window(), width, height);
        for (int i = 0; i < 10; ++i) {
            platform->step(*rt, 1.0 / 60);
            const gl::OverlayViewport& v = platform->viewport();
            if (v.window.x == float(width) && v.window.y == float(height)) return true;
        }
        problem = "the display would not give the window " + std::to_string(width) + "x" +
                  std::to_string(height);
        return false;
    }
};

// The loop for 2.5 s of real time at 540 x 960: range(0) 0 the main menu left alone, 1 level 105
// with the joystick held; range(1) whether a still screen rests.
void BM_WindowLoop(benchmark::State& state) {
    RenderBench& b = RenderBench::get();
    const bool level = state.range(0) == 1, rest = state.range(1) == 1;
    if (!b.rt || (level ? !b.showLevel(105) : !b.showMainMenu()) || !b.resize(540, 960)) {
        state.SkipWithError(b.problem.c_str());
        return;
    }
    if (level) {
        engine::GameObject* stick = b.rt->world().find("Joystick");
        if (auto* j = stick ? stick->getComponent<engine::Joystick>() : nullptr)
            j->setDeflection({0.6f, 0.8f});
    }
    b.platform->setRest(rest);
    b.platform->setVsync(true);      // none under Xvfb: paced to 60 frames a second
    b.platform->runFor(*b.rt, 0.5);  // settle
    double cpu = 0, wall = 0;
    std::uint64_t drawn = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuMs();
        const std::uint64_t drawn0 = b.platform->framesDrawn();
        const Uint64 t0 = SDL_GetPerformanceCounter();
        b.platform->runFor(*b.rt, 2.5);
        wall +=
            double(SDL_GetPerformanceCounter() - t0) * 1e3 / double(SDL_GetPerformanceFrequency());
        cpu += processCpuMs() - cpu0;
        drawn += b.platform->framesDrawn() - drawn0;
    }
    b.platform->setVsync(false);
    b.platform->setRest(true);
    state.counters["cpu_percent_of_a_core"] = 100 * cpu / wall;
    state.counters["frames_drawn_per_s"] = double(drawn) * 1e3 / wall;
    state.counters["process_cpu_ms_per_s"] = 1e3 * cpu / wall;
}
BENCHMARK(BM_WindowLoop)
    ->ArgNames({"level", "rest"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A turn of the window's loop as the game runs it, the level on screen at W x H.
void BM_WindowFrame(benchmark::State& state) {
    RenderBench& b = RenderBench::get();
    int width = int(state.range(1)), height = int(state.range(2));
    if (!b.showLevel(int(state.range(0))) || !b.resize(width, height)) {
        state.SkipWithError(b.problem.c_str());
        return;
    }
    // The first frames at a new size make its targets and compile what the driver compiles lazily.
    for (int i = 0; i < 3; ++i) b.platform->step(*b.rt, 1.0 / 60);
    double cpu = processCpuMs();
    for (auto _ : state) b.platform->step(*b.rt, 1.0 / 60);
    state.counters["process_cpu_ms"] = (processCpuMs() - cpu) / double(state.iterations());
    const gl::FrameStats& stats = b.platform->lastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["samples"] = stats.samples;
    state.counters["smoothed_edges"] = double(stats.smoothedEdges);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// The two sizes of the targets first, then the rest of the layout tests' sizes.
BENCHMARK(BM_WindowFrame)
    ->Args({105, 540, 960})
    ->Args({105, 1280, 720})
    ->Args({105, 360, 640})
    ->Args({105, 409, 728})
    ->Args({105, 960, 540})
    ->Args({105, 1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RenderFrame(benchmark::State& state) {
    RenderBench& b = RenderBench::get();
    if (!b.showLevel(int(state.range(0)))) {
        state.SkipWithError(b.problem.c_str());
        return;
    }
    double t = 0;
    const gl::FrameStats* stats = nullptr;
    double cpu = processCpuMs();
    for (auto _ : state) {
        stats = &b.platform->renderOffscreen(b.rt->world(), kWidth, kHeight, t);
        t += 1.0 / 60;  // the goal's glow moves, as it does in play
    }
    state.counters["process_cpu_ms"] = (processCpuMs() - cpu) / double(state.iterations());
    state.counters["draw_calls"] = stats ? stats->drawCalls : 0;
    state.counters["samples"] = stats ? stats->samples : 0;
    state.counters["triangles"] = stats ? double(stats->triangles) : 0;
    state.counters["static_rebuilds"] = stats ? stats->staticRebuilds : 0;
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrame)->Arg(105)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClearFrame(benchmark::State& state) {
    RenderBench& b = RenderBench::get();
    if (!b.platform) {
        state.SkipWithError(b.problem.c_str());
        return;
    }
    for (auto _ : state) b.platform->clearOffscreen(kWidth, kHeight);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
