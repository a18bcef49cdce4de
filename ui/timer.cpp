/*
 * Wraps a task in a coroutine that waits and then calls it, and starts that coroutine on the given
 * component.
 */
#include "ui/timer.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace ui {

engine::Ref<engine::Component> Timer::behaviour;

namespace {

const engine::ClassReset gResetTimer([] { Timer::behaviour = nullptr; });

// The task is taken by value so that the coroutine's frame owns it after Schedule returns; a
// reference would dangle.
engine::Routine runAfter(double delay, Timer::Task task) {
    co_await engine::waitSeconds(delay);
    if (task) task();
}

}  // namespace

void Timer::Schedule(engine::Component* behaviour, float delay, Task task) {
    // The parameter hides the static member, hence the qualified name.
    Timer::behaviour = behaviour;
    if (!behaviour) {
        engine::Log::error("Timer: a task was scheduled on no component; it will not run");
        return;
    }
    if (behaviour->startRoutine(runAfter(delay, std::move(task)), "Timer").isNone())
        engine::Log::error("Timer: \"" + behaviour->gameObject().name() +
                           "\" is inactive and runs no routines; the task will not run");
}

}  // namespace ui
