#pragma once
// The log's lines kept in memory for a test to read (the engine's log keeps nothing itself).
// start() makes the capture the log's sink and forgets what it held; the lines stay until the
// next clear() or start(). Safe to read while other threads log.

#include <string_view>
#include <vector>

#include "engine/core/log.hpp"

namespace testing_support {

class LogCapture {
  public:
    static void start();
    static std::vector<engine::LogEntry> entries();
    static bool contains(std::string_view fragment) { return count(fragment) > 0; }
    static std::size_t count(std::string_view fragment);
    static void clear();
};

}  // namespace testing_support
