/*
 * Steps a runtime through frames of one fixed length, letting open HTTP requests finish and moving
 * the simulated SDKs' clock on before each frame runs.
 */
#include "platform/headless/fixed_clock.hpp"

#include <chrono>

#include "engine/core/log.hpp"
#include "engine/net/http_client.hpp"

namespace headless {

void FixedClock::frames(engine::Runtime& rt, int count) {
    for (int i = 0; i < count; ++i) {
        // Every request has its own timeouts, well inside this bound.
        if (rt.httpStarted() && !rt.http().waitUntilIdle(std::chrono::minutes(2)))
            engine::Log::warning("headless clock: an HTTP request is still open after 2 minutes");
        sdkTime_.advance(kFrameSeconds);
        rt.frame(kFrameSeconds);
    }
}

void FixedClock::seconds(engine::Runtime& rt, double seconds) {
    // Adding 0.5 before the cast rounds to nearest: 0.02 s is 1.2 frames, so one frame runs.
    frames(rt, int(seconds / kFrameSeconds + 0.5));
}

}  // namespace headless
