/*
 * Installs a log sink that copies each entry into one process-wide queue, which tests search, copy
 * or empty. The sink and the readers take the same mutex, so they can run on different threads.
 */
#include "tests/support/log_capture.hpp"

#include <deque>
#include <mutex>

namespace testing_support {
namespace {

// A long test (an autopilot run) keeps only its latest lines.
constexpr std::size_t kKept = 20000;

struct Kept {
    std::mutex mutex;
    std::deque<engine::LogEntry> lines;
};

// A function-local static is built on first use, so the queue exists whenever the sink or a reader
// needs it.
Kept& kept() {
    static Kept k;
    return k;
}

}  // namespace

void LogCapture::start() {
    clear();
    engine::Log::setSink([](const engine::LogEntry& entry) {
        Kept& k = kept();
        std::lock_guard lock(k.mutex);
        k.lines.push_back(entry);
        // Entry 20001 pushes out the oldest one, leaving 20000.
        if (k.lines.size() > kKept) k.lines.pop_front();
    });
}

std::vector<engine::LogEntry> LogCapture::entries() {
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    return {k.lines.begin(), k.lines.end()};
}

std::size_t LogCapture::count(std::string_view fragment) {
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    std::size_t n = 0;
    for (const engine::LogEntry& e : k.lines)
        if (e.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    k.lines.clear();
}

}  // namespace testing_support
