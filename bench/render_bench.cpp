// Speed of drawing, in a hidden window: one frame of the largest level at 1280 x 720 against a
// frame that only clears. Both wait for the GPU, so the pair measures the drawing itself. Needs
// a display (under Xvfb: xvfb-run -a build/bin/maze3d-bench --benchmark_filter=Frame).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "platform/desktop/desktop_platform.hpp"
#include "platform/sdk/locale_device_bridge.hpp"
#include "tests/support/harness.hpp"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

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
        o.hidden = true;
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
};

void BM_RenderFrame(benchmark::State& state) {
    RenderBench& b = RenderBench::get();
    if (!b.showLevel(int(state.range(0)))) {
        state.SkipWithError(b.problem.c_str());
        return;
    }
    double t = 0;
    const desktop::FrameStats* stats = nullptr;
    for (auto _ : state) {
        stats = &b.platform->renderOffscreen(b.rt->world(), kWidth, kHeight, t);
        t += 1.0 / 60;  // the goal's glow moves, as it does in play
    }
    state.counters["draw_calls"] = stats ? stats->drawCalls : 0;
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
