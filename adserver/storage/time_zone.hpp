#pragma once
// The maker's time zone, for the days of the dashboard and the report: read from the system's
// time zone database (/usr/share/zoneinfo, Debian's tzdata), so a day begins at the maker's
// midnight, summer time included. UTC needs no file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.hpp"

namespace adserver {

class TimeZone {
  public:
    TimeZone();  // UTC

    // The zone called `name` ("Europe/Madrid", "UTC"), or why it cannot be read.
    static engine::Result<TimeZone> load(std::string_view name,
                                         std::string_view folder = "/usr/share/zoneinfo");

    const std::string& name() const { return name_; }
    // Seconds east of UTC at the instant `utcSeconds`.
    std::int64_t offsetAt(std::int64_t utcSeconds) const;
    // "YYYY-MM-DD" and "YYYY-MM-DD HH:MM" of that instant in this zone.
    std::string date(std::int64_t utcSeconds) const;
    std::string dateTime(std::int64_t utcSeconds) const;

  private:
    std::string name_ = "UTC";
    // From each instant on (ascending), the offset that holds; before the first, `initial_`.
    std::vector<std::pair<std::int64_t, std::int32_t>> transitions_;
    std::int32_t initial_ = 0;
};

}  // namespace adserver
