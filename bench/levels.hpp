#pragma once
// What every level benchmark shares: the levels it runs, how the ball is set rolling, and where
// the ball is after the first second.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

namespace bench {

// The smallest level, two in between and the largest: the engine's fixed cost shows on the
// small ones, the walls on the large ones.
inline void levelArgs(benchmark::internal::Benchmark* b) {
    for (int level : {1, 35, 70, 105}) b->Arg(level);
}

// The ball lands for half a second, then the joystick is held diagonally: it keeps rolling
// and knocking into walls.
constexpr int kSettleFrames = 30;
constexpr float kPushH = 0.7f, kPushV = 0.7f;

// Where the ball is after the first second: the game and a copy of its world that steps alike
// report the same place.
inline void reportFirstSecond(benchmark::State& state, const btVector3& at) {
    if (state.counters.count("x")) return;
    state.counters["x"] = at.x();
    state.counters["z"] = at.z();
}

}  // namespace bench
