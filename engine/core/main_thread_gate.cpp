/*
 * Forwards tasks while holding the gate's own mutex, so close() cannot slip in between the null
 * check and the queue's post.
 */
#include "engine/core/main_thread_gate.hpp"

namespace engine {

void MainThreadGate::post(MainThreadQueue::Task task) {
    std::lock_guard lock(mutex_);
    if (queue_) queue_->post(std::move(task));
}

void MainThreadGate::close() {
    std::lock_guard lock(mutex_);
    queue_ = nullptr;
}

bool MainThreadGate::isOpen() const {
    std::lock_guard lock(mutex_);
    return queue_ != nullptr;
}

}  // namespace engine
