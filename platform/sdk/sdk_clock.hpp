#pragma once
// Time for the simulated SDKs, and the threads they run on. Each simulated SDK has an
// SdkScheduler: a thread of its own that runs the SDK's timed work (a load that takes its
// latency, a video that plays to its end) and raises the SDK's events, so every event arrives on
// that thread, never on the caller's and never inside the call that caused it.
//
// The schedulers of a run share one SdkClock. In a window it is the real clock. Headless it is a
// virtual one that the fixed frame clock moves on with each frame: advance() hands the work that
// fell due to the schedulers' threads one task at a time, in the order it fell due (ties in the
// order it was given, across every SDK), and returns once all of it has run. So a headless run
// meets the same SDK events in the same frames, in the same order, every time, however busy the
// machine is.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sdk {

class SdkScheduler;

class SdkClock {
  public:
    enum class Mode { Real, Virtual };

    explicit SdkClock(Mode mode);
    SdkClock(const SdkClock&) = delete;
    SdkClock& operator=(const SdkClock&) = delete;

    Mode mode() const { return mode_; }
    // Seconds since the clock was made.
    double now() const;
    // Virtual clocks only (ignored by a real one): time moves on by `seconds`; returns once every
    // scheduler on this clock has run all its work due by then, including work that work adds.
    void advance(double seconds);

  private:
    friend class SdkScheduler;
    double nowLocked() const;

    const Mode mode_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    double virtualNow_ = 0;                  // guarded by mutex_
    std::vector<SdkScheduler*> schedulers_;  // guarded by mutex_
    std::uint64_t nextOrder_ = 0;            // guarded by mutex_: the order work was given in
};

class SdkScheduler {
  public:
    using Task = std::function<void()>;

    // Starts the thread, named `name` for debuggers.
    SdkScheduler(SdkClock& clock, std::string name);
    // Stops the thread; work not yet run is dropped.
    ~SdkScheduler();
    SdkScheduler(const SdkScheduler&) = delete;
    SdkScheduler& operator=(const SdkScheduler&) = delete;

    // Any thread: runs `task` on the scheduler's thread once `seconds` have passed on the clock
    // (0: as soon as it can, never inside this call). Tasks due at the same time run in the order
    // they were given.
    void after(double seconds, Task task);
    SdkClock& clock() { return clock_; }

  private:
    friend class SdkClock;
    using Key = std::pair<double, std::uint64_t>;  // (due, order)
    void run();
    // The first task is due by the clock's time (clock mutex held).
    bool dueLocked(double now) const;

    SdkClock& clock_;
    std::multimap<Key, Task> tasks_;  // clock mutex
    bool granted_ = false;            // virtual clock: the clock lets the first task run
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sdk
