// A second of a level's physics in bare Bullet: the game's own world (read from its bodies)
// with Bullet as it comes, and with Bullet set up as well as it allows. The second is the one
// BM_GameSecond plays, so BM_GameSecond / BM_PhysicsLimit is what the engine and the game add
// to the physics a player cannot do without.

#include <benchmark/benchmark.h>

#include <map>

#include "bench/level_world.hpp"
#include "bench/levels.hpp"

namespace {

const bench::LevelWorld& levelWorld(int level) {
    static std::map<int, bench::LevelWorld> cache;
    auto it = cache.find(level);
    if (it == cache.end()) it = cache.emplace(level, bench::snapshotLevel(level)).first;
    return it->second;
}

void playSeconds(benchmark::State& state, bench::BulletSetup setup) {
    bench::BareWorld world(levelWorld(int(state.range(0))), setup);
    for (auto _ : state) {
        world.playSecond();
        state.PauseTiming();
        bench::reportFirstSecond(state, world.ballPosition());
        world.backToSpawn();
        state.ResumeTiming();
    }
}

void BM_PhysicsSecond(benchmark::State& state) {
    playSeconds(state, bench::BulletSetup::outOfTheBox());
}
BENCHMARK(BM_PhysicsSecond)->Apply(bench::levelArgs)->Unit(benchmark::kMicrosecond);

void BM_PhysicsLimit(benchmark::State& state) {
    playSeconds(state, bench::BulletSetup::best());
}
BENCHMARK(BM_PhysicsLimit)->Apply(bench::levelArgs)->Unit(benchmark::kMicrosecond);

}  // namespace
