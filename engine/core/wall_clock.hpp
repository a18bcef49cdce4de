#pragma once
// The time of day for rules that count in whole seconds since 1970-01-01 00:00 UTC (the ad
// layer's interstitial pacing, the house rewarded page's lock). It is a platform service because
// each platform means something else by it: a window (or a phone) reads the system's clock; a
// headless run reads its own game time from a fixed start, so a script meets the same rule in the
// same frame on every run, on any machine, however long the process was paused.
//
// Seconds are 64 bits: nothing here ends in 2038.

#include <cstdint>

#include "engine/core/time.hpp"

namespace engine {

class WallClock {
  public:
    virtual ~WallClock() = default;
    // Whole seconds since 1970-01-01 00:00 UTC; `run` is the asking runtime's time.
    virtual std::int64_t secondsSinceEpoch(const Time& run) const = 0;
};

// The system's clock.
class SystemWallClock final : public WallClock {
  public:
    std::int64_t secondsSinceEpoch(const Time& run) const override;
};

// `start` plus the run's unscaled seconds, whole: the time a player would read on a phone that
// was switched on at `start`, with game time standing in for real time.
class GameWallClock final : public WallClock {
  public:
    // 2026-01-01 00:00 UTC.
    static constexpr std::int64_t kDefaultStart = 1'767'225'600;

    explicit GameWallClock(std::int64_t start = kDefaultStart) : start_(start) {}
    std::int64_t secondsSinceEpoch(const Time& run) const override;

  private:
    std::int64_t start_;
};

}  // namespace engine
