/*
 * Collects tasks under a mutex and runs them in batches outside it.
 */
#include "engine/core/main_thread_queue.hpp"

#include <exception>

#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"

namespace engine {

void MainThreadQueue::post(Task task) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(task));
}

std::size_t MainThreadQueue::runPending() {
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole batch lets the lock go before any task runs, so a task can call post()
        // without deadlock.
        batch.swap(pending_);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (...) {
            // A task that throws still counts as run, and the rest of the batch goes on.
            Log::error("main-thread task failed: " + describe(std::current_exception()));
        }
    }
    return batch.size();
}

bool MainThreadQueue::empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace engine
