#include "engine/core/wall_clock.hpp"

#include <chrono>
#include <cmath>

namespace engine {

std::int64_t SystemWallClock::secondsSinceEpoch(const Time&) const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t GameWallClock::secondsSinceEpoch(const Time& run) const {
    // Game time is a sum of frame lengths: sixty frames of 1/60 s may add up to a hair under one
    // second, which still is that second.
    constexpr double kRoundingSlack = 1e-6;
    return start_ + std::int64_t(std::floor(run.unscaledTime + kRoundingSlack));
}

}  // namespace engine
