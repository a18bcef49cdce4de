// House-ad pages in the window: how soon a page from the embedded server is on screen after
// mostrarInterstitial, and what a live page costs the main thread per frame. A program of its
// own (a second window in the drawing benchmarks' process would share their GL state); needs a
// display: xvfb-run -a build/bin/maze3d-web-bench.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "ads/house/in_nuestra_controller.hpp"
#include "adserver/server.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "platform/desktop/desktop_platform.hpp"
#include "platform/sdk/ad_views.hpp"
#include "platform/sdk/locale_device_bridge.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The game in a hidden window against the reference server, on the level menu with the
// catalogue read and the scene's own pages closed; made once for the run.
struct WebBench {
    testing_support::TempFolder data;
    std::unique_ptr<adserver::Server> server;
    std::unique_ptr<desktop::DesktopPlatform> platform;
    std::unique_ptr<sdk::LocaleDeviceBridge> bridge;
    std::unique_ptr<sdk::SimulatedSdks> sdks;
    std::unique_ptr<engine::Runtime> rt;
    std::string problem;

    static WebBench& get() {
        static WebBench bench;
        return bench;
    }
    WebBench() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            problem = "no display (run under xvfb-run -a)";
            return;
        }
        engine::Log::setSink({});
        const std::string assets = testing_support::GameHarness::assetsDir().string();
        adserver::Server::Options so;
        so.seedPath = assets + "/adserver/seed.sql";
        so.staticDir = assets + "/adserver/static";
        server = std::make_unique<adserver::Server>(so);
        if (!server->start().ok()) {
            problem = "the ad server did not start";
            return;
        }
        desktop::DesktopOptions o;
        o.hidden = true;
        o.vsync = false;
        o.audio = false;
        o.openUrls = false;
        o.multisample = 0;
        o.assetsDir = assets;
        platform = desktop::DesktopPlatform::create(o);
        if (!platform) {
            problem = "no window or GL on this display";
            return;
        }
        sdk::SdkSettings none;
        none.admobFill = 0;
        none.unityFill = 0;
        none.latencySeconds = 0.05;
        bridge = std::make_unique<sdk::LocaleDeviceBridge>(platform->device());
        sdks = std::make_unique<sdk::SimulatedSdks>(sdk::SimulatedSdksOptions{
            .clock = sdk::SdkClock::Mode::Real, .simulatedUser = false, .settings = none});
        rt = std::make_unique<engine::Runtime>(platform->services(*bridge, *sdks),
                                               engine::RuntimeOptions{data.path(), assets});
        sdk::AdViews::attach(*rt, sdks->screen(), sdks->clock());
        game::registerScenes(
            *rt, {.adServer = engine::ServerEndpoint::parse(server->baseUrl()).value()});
        rt->loadSceneNow(game::scenes::First);
        auto house = [] { return ads::InNuestraController::esta; };
        if (!until([&] { return house() && house()->campanyas; })) {
            problem = "no campaigns arrived";
            return;
        }
        rt->loadScene(game::scenes::Levels);
        until([&] { return rt->activeScene() == game::scenes::Levels; });
        // The menu's own banner and paced interstitial come and settle; the interstitial goes.
        until([&] {
            return ads::live(house()->webViewBanner) && !platform->webViews().images().empty();
        });
        until([&] { return false; }, 1.0);
        house()->clickCerrarInter();
        step();
    }
    void step() { platform->step(*rt, 1.0 / 60); }
    bool until(const std::function<bool()>& done, double seconds = 20) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (Clock::now() > end) return false;
            step();
        }
        return true;
    }
    // Whether the newest page drawn is the interstitial's (its rectangle starts under the strip).
    bool interstitialDrawn() const {
        auto images = platform->webViews().images();
        return !images.empty() && images.back().y < platform->device().screenHeight() / 2;
    }
};

// From mostrarInterstitial to the first frame that draws the new page's pixels, in the window;
// each of 20 iterations a new page (and web process) from the embedded server.
void BM_HouseInterstitialOnScreen(benchmark::State& state) {
    WebBench& b = WebBench::get();
    if (!b.problem.empty()) {
        state.SkipWithError(b.problem.c_str());
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        ads::InNuestraController::esta->clickCerrarInter();
        b.step();
        auto start = Clock::now();
        ads::InNuestraController::esta->mostrarInterstitial(0);
        bool shown = b.until([&] { return b.interstitialDrawn(); }, 5);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (!shown) {
            state.SkipWithError("the page did not show within 5 s");
            return;
        }
        ms.push_back(seconds * 1000);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_HouseInterstitialOnScreen)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One window frame of the level menu: 0 with no page on screen, 1 with the house banner and an
// interstitial live and idle, 2 with the interstitial's call to action changing every frame (a
// small animation: only what changed is taken and uploaded), 3 with the whole page repainting
// every frame. The main thread's whole frame: GTK's turns, the game, drawing.
void BM_WindowFrameWithPages(benchmark::State& state) {
    WebBench& b = WebBench::get();
    if (!b.problem.empty()) {
        state.SkipWithError(b.problem.c_str());
        return;
    }
    ads::InNuestraController* house = ads::InNuestraController::esta;
    house->clickCerrarInter();
    house->ocultarBanner();
    if (state.range(0) > 0) {
        house->mostrarBanner(0);
        house->mostrarInterstitial(0);
        b.until(
            [&] { return b.interstitialDrawn() && b.platform->webViews().images().size() == 2; },
            5);
    }
    int frame = 0;
    for (auto _ : state) {
        const bool odd = ++frame % 2 != 0;
        if (state.range(0) == 2 && house->webViewInter.get())
            house->webViewInter->evaluateJS("document.querySelector('.cta').textContent = '" +
                                            std::string(odd ? "Play" : "Play!") + "';");
        if (state.range(0) == 3 && house->webViewInter.get())
            house->webViewInter->evaluateJS(
                "document.body.style.opacity = " + std::string(odd ? "0.99" : "1") + ";");
        b.step();
    }
    state.counters["pages"] = double(b.platform->webViews().images().size());
}
BENCHMARK(BM_WindowFrameWithPages)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
