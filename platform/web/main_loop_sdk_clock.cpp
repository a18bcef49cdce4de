// The simulated SDKs' clock and schedulers in a browser page, which has one thread: a
// scheduler keeps its timed work and the page's frame loop runs what has fallen due, calling
// advance() once a frame, before the game's frame, on either kind of clock (a real clock's time
// has moved on by itself, so it is given 0). The SDKs' events still never arrive inside the call
// that caused them: work given to after() waits at least for the next advance(). Work due at
// the same time runs in the order it was given, across every SDK.

#include <algorithm>

#include "platform/sdk/sdk_clock.hpp"

namespace sdk {

SdkClock::SdkClock(Mode mode) : mode_(mode) {}

double SdkClock::now() const {
    return nowLocked();
}

double SdkClock::nowLocked() const {
    if (mode_ == Mode::Virtual) return virtualNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SdkClock::advance(double seconds) {
    if (mode_ == Mode::Virtual) virtualNow_ += seconds;
    for (;;) {
        const double now = nowLocked();
        SdkScheduler* next = nullptr;
        for (SdkScheduler* s : schedulers_)
            if (!s->running_ && s->dueLocked(now) &&
                (!next || s->tasks_.begin()->first < next->tasks_.begin()->first))
                next = s;
        if (!next) return;
        SdkScheduler::Task task = std::move(next->tasks_.begin()->second);
        next->tasks_.erase(next->tasks_.begin());
        next->running_ = true;
        task();
        task = nullptr;
        // The work may have ended its own SDK.
        if (std::find(schedulers_.begin(), schedulers_.end(), next) != schedulers_.end())
            next->running_ = false;
    }
}

SdkScheduler::SdkScheduler(SdkClock& clock, std::string) : clock_(clock) {
    clock_.schedulers_.push_back(this);
}

SdkScheduler::~SdkScheduler() {
    stopping_ = true;
    std::erase(clock_.schedulers_, this);
}

void SdkScheduler::after(double seconds, Task task) {
    double due = clock_.nowLocked() + std::max(0.0, seconds);
    tasks_.emplace(Key{due, clock_.nextOrder_++}, std::move(task));
}

bool SdkScheduler::dueLocked(double now) const {
    return !tasks_.empty() && tasks_.begin()->first.first <= now;
}

}  // namespace sdk
