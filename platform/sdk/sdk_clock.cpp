/*
 * Runs timed work on one thread per scheduler, with the clock's single mutex and condition
 * variable guarding all their queues. after() files a task under its due time and a running order
 * number, and run() takes the first one due. On a real clock each thread sleeps until its own next
 * task; on a virtual one it also needs a grant, which advance() gives to one scheduler at a time.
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

// Needs mutex_ held; callers that already hold it use this, since now() would lock it a second
// time.
double SdkClock::nowLocked() const {
    if (mode_ == Mode::Virtual) return virtualNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SdkClock::advance(double seconds) {
    if (mode_ != Mode::Virtual) return;
    std::unique_lock lock(mutex_);
    virtualNow_ += seconds;
    // One task at a time, the earliest first, each on its own scheduler's thread.
    for (;;) {
        // Keys compare by due time, then order: of two tasks due at 2.0, order 7 runs before order
        // 9, whichever schedulers hold them. The search restarts after each task, so one added
        // with no delay still runs in this call.
        SdkScheduler* next = nullptr;
        for (SdkScheduler* s : schedulers_)
            if (s->dueLocked(virtualNow_) &&
                (!next || s->tasks_.begin()->first < next->tasks_.begin()->first))
                next = s;
        if (!next) return;  // most frames nothing falls due: then no SDK thread is woken
        next->granted_ = true;
        changed_.notify_all();
        changed_.wait(lock, [next] { return !next->granted_ && !next->running_; });
    }
}

SdkScheduler::SdkScheduler(SdkClock& clock, std::string name) : clock_(clock) {
    {
        std::lock_guard lock(clock_.mutex_);
        clock_.schedulers_.push_back(this);
    }
    thread_ = std::thread([this] { run(); });
    // Linux refuses thread names longer than 15 characters, so a longer one is cut.
    pthread_setname_np(thread_.native_handle(), name.substr(0, 15).c_str());
}

// A task already running is finished before join() returns, so the scheduler must not be destroyed
// from its own thread.
SdkScheduler::~SdkScheduler() {
    {
        std::lock_guard lock(clock_.mutex_);
        stopping_ = true;
        std::erase(clock_.schedulers_, this);
        clock_.changed_.notify_all();
    }
    thread_.join();
}

void SdkScheduler::after(double seconds, Task task) {
    std::lock_guard lock(clock_.mutex_);
    double due = clock_.nowLocked() + std::max(0.0, seconds);
    tasks_.emplace(Key{due, clock_.nextOrder_++}, std::move(task));
    // Wakes a thread sleeping towards a later task, so it can work out a shorter wait.
    clock_.changed_.notify_all();
}

bool SdkScheduler::dueLocked(double now) const {
    return !tasks_.empty() && tasks_.begin()->first.first <= now;
}

void SdkScheduler::run() {
    const bool virtualClock = clock_.mode_ == SdkClock::Mode::Virtual;
    std::unique_lock lock(clock_.mutex_);
    for (;;) {
        if (stopping_) return;
        double now = clock_.nowLocked();
        if (dueLocked(now) && (!virtualClock || granted_)) {
            // The task leaves the queue before the lock is released, because it may itself call
            // after() and change tasks_.
            Task task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
            running_ = true;
            lock.unlock();
            task();
            task = nullptr;  // whatever it holds goes before the clock hears it is done
            lock.lock();
            running_ = false;
            granted_ = false;
            clock_.changed_.notify_all();
            continue;
        }
        if (!virtualClock && !tasks_.empty()) {
            auto wait = std::chrono::duration<double>(tasks_.begin()->first.first - now);
            clock_.changed_.wait_for(lock, wait);
        } else {
            clock_.changed_.wait(lock);
        }
    }
}

}  // namespace sdk
