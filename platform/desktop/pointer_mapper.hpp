#pragma once
// Mouse and touch-screen events from SDL as the engine's touches. The left mouse button and
// each finger on a touch screen are one touch each; ids are the smallest free number, so the
// first finger down (or the mouse) is touch 0. Positions go from window coordinates to the
// overlay's layout pixels. Touch pads move the cursor and are not touches; the mouse events
// SDL makes up from touches are ignored, the touch itself already counts.

#include <SDL.h>

#include <functional>
#include <vector>

#include "engine/core/math.hpp"
#include "platform/gl/overlay_viewport.hpp"

namespace engine {
class Input;
}

namespace desktop {

class PointerMapper {
  public:
    // Tells a touch screen (its fingers are touches) from a touch pad; SDL's answer by default.
    using TouchScreenTest = std::function<bool(SDL_TouchID)>;
    explicit PointerMapper(TouchScreenTest isTouchScreen = sdlTouchScreen);
    static bool sdlTouchScreen(SDL_TouchID device);

    // Feeds one event; returns true when it was a pointer event.
    bool handle(const SDL_Event& event, engine::Input& input, const gl::OverlayViewport& viewport);
    // Cancels every touch in progress (the window lost focus, the app went to the background).
    void cancelAll(engine::Input& input);
    std::size_t activeCount() const { return active_.size(); }

  private:
    struct Active {
        bool mouse;
        SDL_FingerID finger;
        int id;
    };
    Active* find(bool mouse, SDL_FingerID finger);
    int freeId() const;
    void down(bool mouse, SDL_FingerID finger, engine::Vec2 p, engine::Input& input);
    void move(bool mouse, SDL_FingerID finger, engine::Vec2 p, engine::Input& input);
    void up(bool mouse, SDL_FingerID finger, engine::Vec2 p, engine::Input& input);

    TouchScreenTest isTouchScreen_;
    std::vector<Active> active_;
};

}  // namespace desktop
