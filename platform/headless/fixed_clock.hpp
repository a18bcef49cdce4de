#pragma once
// Headless time: every frame lasts exactly 1/60 s whatever the machine does, so a headless run
// (a test, the autopilot, a replayed script, a benchmark) comes out the same every time. Two
// things that take real time are kept out of game time: a request on the wire (the clock waits
// for the run's HTTP requests to complete before the next frame) and the simulated SDKs' work
// (their virtual clock moves on with the frames, and each frame waits for what fell due).

#include "engine/runtime/runtime.hpp"
#include "platform/sdk/sdk_clock.hpp"

namespace headless {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

class FixedClock {
  public:
    explicit FixedClock(sdk::SdkClock& sdkTime) : sdkTime_(sdkTime) {}

    void frames(engine::Runtime& rt, int count = 1);
    // Whole frames for `seconds` of game time (rounded to the nearest frame).
    void seconds(engine::Runtime& rt, double seconds);

  private:
    sdk::SdkClock& sdkTime_;
};

}  // namespace headless
