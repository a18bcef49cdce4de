#pragma once
// Tasks posted from any thread (SDK callbacks, finished HTTP requests, the in-process ad server)
// and run on the main thread once per frame, in the order they were posted.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
  public:
    using Task = std::function<void()>;

    void post(Task task);
    // Runs the tasks posted before this call; tasks posted while running wait for the next call.
    // Returns how many ran.
    std::size_t runPending();
    bool empty() const;

  private:
    mutable std::mutex mutex_;
    std::vector<Task> pending_;
};

}  // namespace engine
