#include "engine/core/main_thread_queue.hpp"

#include <exception>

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
        batch.swap(pending_);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::error(std::string("main-thread task failed: ") + e.what());
        }
    }
    return batch.size();
}

bool MainThreadQueue::empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace engine
