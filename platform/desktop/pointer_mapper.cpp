/*
 * Keeps a list of the touches now in progress and turns SDL events into pointer calls on the
 * engine's input. Each event is filtered and mapped to layout pixels in handle, then passed to
 * down, move or up, which look its source up in the shared list. A touch keeps its id from down to
 * up, and a move or up without a matching entry is dropped.
 */
#include "platform/desktop/pointer_mapper.hpp"

#include <algorithm>

#include "engine/input/input.hpp"

namespace desktop {

PointerMapper::PointerMapper(TouchScreenTest isTouchScreen)
    : isTouchScreen_(std::move(isTouchScreen)) {}

bool PointerMapper::sdlTouchScreen(SDL_TouchID device) {
    return SDL_GetTouchDeviceType(device) == SDL_TOUCH_DEVICE_DIRECT;
}

// The mouse has one entry at most, so its finger number is ignored; fingers match by SDL's id. The
// pointer returned is good only until active_ changes.
PointerMapper::Active* PointerMapper::find(bool mouse, SDL_FingerID finger) {
    for (Active& a : active_)
        if (a.mouse == mouse && (mouse || a.finger == finger)) return &a;
    return nullptr;
}

// The loop ends because the list is finite. With ids 0 and 2 in use it returns 1.
int PointerMapper::freeId() const {
    for (int id = 0;; ++id)
        if (std::none_of(active_.begin(), active_.end(),
                         [id](const Active& a) { return a.id == id; }))
            return id;
}

void PointerMapper::down(bool mouse, SDL_FingerID finger, engine::Vec2 p, engine::Input& input) {
    if (Active* a = find(mouse, finger)) {
        // A down without its up (events lost while the window was away): start over.
        input.pointerCancel(a->id);
        std::erase_if(active_, [&](const Active& x) { return &x == a; });
    }
    // Taken after any stale entry is gone, so a restarted touch can get its old id back.
    int id = freeId();
    active_.push_back({mouse, finger, id});
    input.pointerDown(id, p);
}

void PointerMapper::move(bool mouse, SDL_FingerID finger, engine::Vec2 p, engine::Input& input) {
    if (Active* a = find(mouse, finger)) input.pointerMove(a->id, p);
}

void PointerMapper::up(bool mouse, SDL_FingerID finger, engine::Vec2 p, engine::Input& input) {
    Active* a = find(mouse, finger);
    if (!a) return;
    input.pointerUp(a->id, p);
    // Copied out first, because erasing shifts the entries that a points into.
    int id = a->id;
    std::erase_if(active_, [id](const Active& x) { return x.id == id; });
}

bool PointerMapper::handle(const SDL_Event& e, engine::Input& input,
                           const gl::OverlayViewport& viewport) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            engine::Vec2 p = viewport.toLayout({float(e.button.x), float(e.button.y)});
            if (e.type == SDL_MOUSEBUTTONDOWN)
                down(true, 0, p, input);
            else
                up(true, 0, p, input);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            // A hovering mouse has no entry, so move drops it, yet the event still counts as
            // handled.
            move(true, 0, viewport.toLayout({float(e.motion.x), float(e.motion.y)}), input);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Asked for each finger event, so a touch pad's fingers never enter the list.
            if (!isTouchScreen_(e.tfinger.touchId)) return false;
            // Finger positions come normalised to the window.
            engine::Vec2 p = viewport.toLayout(
                {e.tfinger.x * viewport.window.x, e.tfinger.y * viewport.window.y});
            if (e.type == SDL_FINGERDOWN)
                down(false, e.tfinger.fingerId, p, input);
            else if (e.type == SDL_FINGERMOTION)
                move(false, e.tfinger.fingerId, p, input);
            else
                up(false, e.tfinger.fingerId, p, input);
            return true;
        }
        default:
            return false;
    }
}

// A late up for a cancelled touch finds no entry and does nothing.
void PointerMapper::cancelAll(engine::Input& input) {
    for (const Active& a : active_) input.pointerCancel(a.id);
    active_.clear();
}

}  // namespace desktop
