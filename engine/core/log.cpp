#include "engine/core/log.hpp"

#include <cstdio>
#include <deque>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    Log::Sink sink;
    std::deque<LogEntry> kept;
    std::size_t limit = 20000;
};

LogState& state() {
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
    LogEntry entry{level, std::string(text)};
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sink) s.sink(entry);
    s.kept.push_back(std::move(entry));
    while (s.kept.size() > s.limit) s.kept.pop_front();
}

void Log::setSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

void Log::toStandardError() {
    setSink(writeToStandardError);
}

std::vector<LogEntry> Log::entries() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.kept.begin(), s.kept.end()};
}

bool Log::contains(std::string_view fragment) {
    return count(fragment) > 0;
}

std::size_t Log::count(std::string_view fragment) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::size_t n = 0;
    for (const auto& e : s.kept)
        if (e.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.kept.clear();
}

void Log::setMemoryLimit(std::size_t entries) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.limit = entries;
}

}  // namespace engine
