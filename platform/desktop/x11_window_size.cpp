/*
 * Asks the X server for a window's current width and height, and gives none when any lookup fails
 * or either side is not positive.
 */
#include "platform/desktop/x11_window_size.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace desktop {

std::optional<engine::Vec2> x11WindowSize(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    Display* display = info.info.x11.display;
    // Requests still queued reach the server before the size is read.
    XSync(display, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, info.info.x11.window, &a) || a.width <= 0 || a.height <= 0)
        return std::nullopt;
    return engine::Vec2{float(a.width), float(a.height)};
}

}  // namespace desktop
