// Speed of the game's hot paths, headless: a second of play (against the same world's bare
// physics in physics_bench.cpp), loading a level, and booting to the level menu.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "ads/mediation/publi_controller.hpp"
#include "ads/networks/in_admob_controller.hpp"
#include "bench/levels.hpp"
#include "engine/physics/physics.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/resource_store.hpp"
#include "engine/store/template.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/player_interaction.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/headless/script.hpp"
#include "platform/sdk/ad_views.hpp"
#include "tests/support/harness.hpp"

namespace {

using testing_support::GameHarness;

std::string levelPath(int level) {
    return (GameHarness::assetsDir() / "resources/Prefabs/Niveles" /
            ("laberinto" + std::to_string(level) + ".txt"))
        .string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A second of play with the ball rolling: the joystick held diagonally keeps it moving and
// knocking into walls. After each second the ball goes back to the spawn, keeping its speed, so
// every second is the same kind of second; BM_PhysicsLimit plays the same seconds.
void BM_GameSecond(benchmark::State& state) {
    GameHarness h({.persistent = false});
    h.bootLevel(int(state.range(0)));
    h.step(bench::kSettleFrames);
    h.joystick(bench::kPushH, bench::kPushV);
    h.step(1);
    auto* player = h.world().findComponent<game::PlayerInteraction>();
    engine::GameObject& ball = player->gameObject();
    const engine::Vec3 spawn = player->laberinto()->findChild("Spawn")->position();
    for (auto _ : state) {
        h.step(60);
        state.PauseTiming();
        const engine::Vec3 at = ball.position();
        bench::reportFirstSecond(state, {at.x, at.y, at.z});
        ball.setPosition(spawn);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GameSecond)->Apply(bench::levelArgs)->Unit(benchmark::kMicrosecond);

// BM_GameSecond as a player with ads has it: the adapters registered and their SDKs started, and
// AdMob's banner on screen (drawn as the SDK's views over the game).
void BM_GameSecondWithAds(benchmark::State& state) {
    GameHarness h({.persistent = false});
    sdk::SimulatedSdks& sdks = h.platform().sdks();
    sdk::AdViews::attach(h.rt(), sdks.screen(), sdks.clock());
    h.bootLevel(int(state.range(0)));
    ads::PubliController::publiController->inicializarControladoresRedes();
    h.seconds(1);  // the SDKs have started and load their first ads
    h.world().findComponent<ads::InAdmobController>()->mostrarBanner(0);
    h.seconds(1);
    if (sdks.screen().banners().empty()) state.SkipWithError("no banner on screen");
    h.joystick(bench::kPushH, bench::kPushV);
    h.step(1);
    auto* player = h.world().findComponent<game::PlayerInteraction>();
    engine::GameObject& ball = player->gameObject();
    const engine::Vec3 spawn = player->laberinto()->findChild("Spawn")->position();
    for (auto _ : state) {
        h.step(60);
        state.PauseTiming();
        ball.setPosition(spawn);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GameSecondWithAds)->Arg(105)->Unit(benchmark::kMicrosecond);

// Read the template, instance it, create its bodies.
void BM_LevelLoad(benchmark::State& state) {
    headless::HeadlessPlatform platform;
    engine::Runtime rt(platform.services(), {{}, GameHarness::assetsDir()});
    const std::string path = levelPath(int(state.range(0)));
    for (auto _ : state) {
        auto parsed = engine::parseTemplate(readFile(path));
        engine::GameObject* level = rt.resources().instantiate(rt.world(), parsed.value());
        rt.physics().buildPending();
        benchmark::DoNotOptimize(level);
        state.PauseTiming();
        rt.world().destroy(level);
        rt.world().flushDestroyed();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoad)->Arg(105)->Unit(benchmark::kMillisecond);

// From a new run in the first scene to a started level menu, through the play control.
void BM_BootToLevelMenu(benchmark::State& state) {
    for (auto _ : state) {
        headless::HeadlessPlatform platform;
        engine::Runtime rt(platform.services(), {{}, GameHarness::assetsDir()});
        game::registerScenes(rt);
        rt.loadSceneNow(game::scenes::First);
        rt.frame(1.0 / 60);  // the bootstrap opens the main menu
        headless::clickNamed(rt, "btnPlay");
        rt.frame(1.0 / 60);  // the level menu loads
        rt.frame(1.0 / 60);  // and starts: pages built
        benchmark::DoNotOptimize(rt.world().find("level1"));
    }
}
BENCHMARK(BM_BootToLevelMenu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
