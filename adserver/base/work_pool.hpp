#pragma once
// Threads for the work a request waits on (database reads, password hashes), so the I/O threads
// never wait on it; and timers that call back later without holding a thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace adserver {

class WorkPool {
  public:
    explicit WorkPool(std::size_t threads);
    ~WorkPool();  // stop()
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    void post(std::function<void()> task);
    // Runs `task` on a thread of the pool once `delay` has passed.
    void after(std::chrono::milliseconds delay, std::function<void()> task);
    // Runs what is queued and what timers are still waiting for, then ends the threads.
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace adserver
