#pragma once
// A wall clock a test sets by hand: it reads whatever `now` holds, whatever the run's time.
//
//   std::int64_t now = 1'700'000'000;
//   testing_support::ManualWallClock clock(now);
//   engine::Platform platform = headless.services();
//   platform.wallClock = &clock;

#include <cstdint>

#include "engine/core/wall_clock.hpp"

namespace testing_support {

class ManualWallClock final : public engine::WallClock {
  public:
    explicit ManualWallClock(const std::int64_t& now) : now_(now) {}
    std::int64_t secondsSinceEpoch(const engine::Time&) const override { return now_; }

  private:
    const std::int64_t& now_;
};

}  // namespace testing_support
