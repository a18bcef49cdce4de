#pragma once
// Routines: C++20 coroutines that wait for frames, seconds or conditions and resume on the main
// thread. A component starts them (Component::startRoutine); the World's RoutineScheduler resumes
// them at their place in the frame. A routine starts running at once, up to its first wait; a
// wait never resumes during the call that started it (a wait of 0 seconds resumes next frame).
//
//   Routine blink(Image* image) {
//       for (;;) { image->enabled = !image->enabled; co_await waitSeconds(0.5f); }
//   }

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"

namespace engine {

class Component;

enum class WaitKind { Start, NextFrame, ScaledSeconds, UnscaledSeconds, EndOfFrame, Until };

struct WaitState {
    WaitKind kind = WaitKind::Start;
    double until = 0;
    std::uint64_t frame = 0;  // frame in which the routine suspended
    std::function<bool()> condition;
};

class Routine {
  public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        const Time* clock = nullptr;  // the running scheduler's, set before the first resume
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return bool(handle_); }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct RoutineHandle {
    std::uint64_t id = 0;
    bool isNone() const { return id == 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

namespace detail {
// What a routine waits for. The deadline of a timed wait is taken at suspension from the clock of
// the scheduler that runs the routine, so every runtime's routines keep their own time.
struct WaitAwaitable {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0;
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        const Time& clock = *h.promise().clock;
        WaitState& wait = h.promise().wait;
        wait.kind = kind;
        wait.frame = clock.frameCount;
        wait.until = kind == WaitKind::ScaledSeconds     ? clock.time + seconds
                     : kind == WaitKind::UnscaledSeconds ? clock.unscaledTime + seconds
                                                         : 0;
        wait.condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaitable nextFrame() {
    return {.kind = WaitKind::NextFrame, .seconds = 0, .condition = {}};
}
inline detail::WaitAwaitable endOfFrame() {
    return {.kind = WaitKind::EndOfFrame, .seconds = 0, .condition = {}};
}
inline detail::WaitAwaitable waitSeconds(double seconds) {
    return {.kind = WaitKind::ScaledSeconds, .seconds = seconds, .condition = {}};
}
inline detail::WaitAwaitable waitSecondsRealtime(double seconds) {
    return {.kind = WaitKind::UnscaledSeconds, .seconds = seconds, .condition = {}};
}
inline detail::WaitAwaitable waitUntil(std::function<bool()> condition) {
    return {.kind = WaitKind::Until, .seconds = 0, .condition = std::move(condition)};
}

// A value delivered later on the main thread (an HTTP response, an SDK answer). A routine awaits
// it with `T v = co_await asyncValue;`.
template <typename T>
class Async {
  public:
    Async() : state_(std::make_shared<State>()) {}
    void resolve(T value) { state_->value = std::move(value); }
    bool ready() const { return state_->value.has_value(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        auto s = state_;
        h.promise().wait = {WaitKind::Until, 0, h.promise().clock->frameCount,
                            [s] { return s->value.has_value(); }};
    }
    T await_resume() { return std::move(*state_->value); }

  private:
    struct State {
        std::optional<T> value;
    };
    std::shared_ptr<State> state_;
};

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();

    RoutineHandle start(Component* owner, Routine routine, std::string name);
    void stop(RoutineHandle handle);
    void stop(const Component* owner, std::string_view name);
    void stopAllOf(const Component* owner);
    void stopEverything();

    // Resumes the routines due in the frame phase (after updates) or at the end of the frame.
    void resumeFramePhase() { resume(false); }
    void resumeEndOfFrame() { resume(true); }
    std::size_t running() const;

  private:
    struct Entry {
        std::uint64_t id;
        Component* owner;
        std::string name;
        Routine::Handle handle;
        bool dead = false;
    };
    void resume(bool endOfFrame);
    bool due(const WaitState& w, bool endOfFrame) const;
    // Runs the routine up to its next wait; false once it has finished.
    bool step(Entry& e);
    void sweep();

    const Time& time_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 1;
    int resuming_ = 0;
};

}  // namespace engine
