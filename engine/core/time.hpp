#pragma once
// Game time. Scaled time stands still while the time scale is 0; unscaled time always runs.
// Inside a physics step, delta() is the fixed step length.

#include <cstdint>

namespace engine {

struct Time {
    double time = 0;          // scaled seconds since the run began
    double unscaledTime = 0;  // real seconds since the run began
    double deltaTime = 0;     // scaled duration of the current frame
    double unscaledDeltaTime = 0;
    double timeScale = 1;
    double fixedDeltaTime = 1.0 / 60.0;
    double fixedTime = 0;  // scaled time up to the last physics step
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;

    // The duration the current callback should integrate over.
    float delta() const { return float(inFixedStep ? fixedDeltaTime : deltaTime); }
    float unscaledDelta() const { return float(unscaledDeltaTime); }
};

}  // namespace engine
