#pragma once
// The engine's log: information, warning and error lines, one entry per line. Every entry goes
// to the one sink set for the process (standard error for the game; tests keep the lines to read
// them); with no sink it goes nowhere. Safe to call from any thread: the sink is called under a
// lock, one line at a time.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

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

    // Replaces where lines go; an empty sink silences the log.
    static void setSink(Sink sink);
    static void toStandardError();
};

}  // namespace engine
