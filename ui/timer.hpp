#pragma once
// Delayed tasks: a task runs once, a number of seconds of game time from now, as a routine of a
// component. The wait belongs to that component, so it is dropped, and the task never runs, when
// the component's object is deactivated or destroyed first; it stands still while the time scale
// is 0. A delay of 0 runs the task on a later frame, never during the call. The dialog manager
// destroys a dialog this way once its hiding clip has played.

#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace ui {

class Timer {
  public:
    using Task = std::function<void()>;

    // The component on which the last task was scheduled; nothing reads it.
    static engine::Ref<engine::Component> behaviour;

    // Logged and dropped when there is no component, or when its object is inactive (an
    // inactive object runs no routines).
    static void Schedule(engine::Component* behaviour, float delay, Task task);
};

}  // namespace ui
