/*
 * Hands each entry to one process-wide sink, with a mutex guarding both the call and the sink's
 * replacement. The sink runs while that mutex is held and the mutex is not recursive, so a sink
 * must not write to the log or call setSink.
 */
#include "engine/core/log.hpp"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    Log::Sink sink;
};

LogState& state() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState s;
    return s;
}

void writeToStandardError(const LogEntry& entry) {
    std::string line;
    line.reserve(entry.text.size() + 10);
    line += logLevelName(entry.level);
    line += ' ';
    line += entry.text;
    line += '\n';
    // The line is assembled first and written in one call, which keeps its parts together.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "INFO ";
        case LogLevel::Warning:
            return "WARN ";
        case LogLevel::Error:
            return "ERROR";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sink) s.sink(LogEntry{level, std::string(text)});
}

void Log::setSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

void Log::toStandardError() {
    setSink(writeToStandardError);
}

}  // namespace engine
