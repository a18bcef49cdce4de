/*
 * Runs each scheduler's timed tasks on a thread of its own against one shared clock. The clock's
 * mutex guards the virtual time, the list of schedulers and their tasks and flags, and its one
 * condition variable carries all wake-ups. after() queues a task, run() takes the earliest one
 * due, and advance() moves virtual time on and waits until no scheduler is busy.
 */
#include "platform/sdk/sdk_clock.hpp"

#include <pthread.h>

#include <algorithm>

namespace sdk {

SdkClock::SdkClock(Mode mode) : mode_(mode) {}

double SdkClock::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

double SdkClock::nowLocked() const {
    if (mode_ == Mode::Virtual) return virtualNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

bool SdkClock::settledLocked() const {
    return std::none_of(schedulers_.begin(), schedulers_.end(),
                        [this](const SdkScheduler* s) { return s->busyLocked(virtualNow_); });
}

void SdkClock::advance(double seconds) {
    if (mode_ != Mode::Virtual) return;
    std::unique_lock lock(mutex_);
    virtualNow_ += seconds;
    // Most frames nothing falls due: then no SDK thread is woken.
    if (settledLocked()) return;
    changed_.notify_all();
    changed_.wait(lock, [this] { return settledLocked(); });
}

SdkScheduler::SdkScheduler(SdkClock& clock, std::string name) : clock_(clock) {
    {
        std::lock_guard lock(clock_.mutex_);
        clock_.schedulers_.push_back(this);
    }
    thread_ = std::thread([this] { run(); });
    pthread_setname_np(thread_.native_handle(), name.substr(0, 15).c_str());
}

SdkScheduler::~SdkScheduler() {
    {
        std::lock_guard lock(clock_.mutex_);
        stopping_ = true;
        std::erase(clock_.schedulers_, this);
        clock_.changed_.notify_all();
    }
    // Joined without the lock, which run() needs in order to see stopping_; a task under way
    // finishes first.
    thread_.join();
}

void SdkScheduler::after(double seconds, Task task) {
    std::lock_guard lock(clock_.mutex_);
    double due = clock_.nowLocked() + std::max(0.0, seconds);
    tasks_.emplace(std::pair{due, nextOrder_++}, std::move(task));
    clock_.changed_.notify_all();
}

bool SdkScheduler::busyLocked(double now) const {
    // running_ counts too, as run() takes a task off the map before calling it.
    return running_ || (!tasks_.empty() && tasks_.begin()->first.first <= now);
}

void SdkScheduler::run() {
    std::unique_lock lock(clock_.mutex_);
    for (;;) {
        if (stopping_) return;
        double now = clock_.nowLocked();
        if (!tasks_.empty() && tasks_.begin()->first.first <= now) {
            Task task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
            running_ = true;
            // Unlocked so the task may call after() or now(), which take this same mutex.
            lock.unlock();
            task();
            task = nullptr;  // whatever it holds goes before the clock hears it is done
            lock.lock();
            running_ = false;
            clock_.changed_.notify_all();
            continue;
        }
        if (clock_.mode_ == SdkClock::Mode::Real && !tasks_.empty()) {
            auto wait = std::chrono::duration<double>(tasks_.begin()->first.first - now);
            clock_.changed_.wait_for(lock, wait);
        } else {
            clock_.changed_.wait(lock);
        }
    }
}

}  // namespace sdk
