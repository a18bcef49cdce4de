#pragma once
// The engine's log: information, warning and error lines, one entry per line.
// Every entry goes to the configured sink (standard error by default) and is kept in memory
// so tests and the script runner can read what happened. Safe to call from any thread.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

std::string_view logLevelName(LogLevel level);

class Log {
  public:
    using Sink = std::function<void(const LogEntry&)>;

    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Replaces where lines go; an empty sink silences output (lines are still kept).
    static void setSink(Sink sink);
    static void toStandardError();

    // What has been logged since the last clear, oldest first.
    static std::vector<LogEntry> entries();
    static bool contains(std::string_view fragment);
    static std::size_t count(std::string_view fragment);
    static void clear();
    // Older entries are dropped beyond this many, so a long run keeps bounded memory.
    static void setMemoryLimit(std::size_t entries);
};

}  // namespace engine
