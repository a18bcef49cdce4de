#pragma once
// Headless time: every frame lasts exactly 1/60 s whatever the machine does, so a headless run
// (a test, the autopilot, a replayed script, a benchmark) comes out the same every time.

#include "engine/core/runtime.hpp"

namespace headless {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

inline void stepFrames(engine::Runtime& rt, int frames = 1) {
    for (int i = 0; i < frames; ++i) rt.frame(kFrameSeconds);
}

// Whole frames for `seconds` of game time at the fixed rate (rounded to the nearest frame).
inline void stepSeconds(engine::Runtime& rt, double seconds) {
    stepFrames(rt, int(seconds / kFrameSeconds + 0.5));
}

}  // namespace headless
