#pragma once
// The size an X11 window really has, as the X server knows it. SDL's own idea of a window's size
// follows what it asked for, which a display without a window manager may never grant (a full
// screen request). Kept apart from the rest of the backend, whose names the X11 headers' macros
// (None, Bool, Status) would meet.

#include <optional>

#include "engine/core/math.hpp"

struct SDL_Window;

namespace desktop {

// None when the window is not an X11 one.
std::optional<engine::Vec2> x11WindowSize(SDL_Window* window);

}  // namespace desktop
