#pragma once
// Gamepads, which may come and go while the game runs: the left stick and the d-pad tilt the
// board, the back button is the back key, and a pad with an accelerometer lends it as the
// phone's motion sensor.

#include <SDL.h>

#include <optional>
#include <vector>

#include "engine/core/math.hpp"

namespace desktop {

class Gamepads {
  public:
    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    enum class Event { None, Back };
    // Plug-in, unplug and button events; returns Back when a back button went down.
    Event handle(const SDL_Event& event);

    // The strongest left-stick push of all pads, -1..1, +y up.
    engine::Vec2 stick() const;
    struct Pad {
        bool left = false, right = false, up = false, down = false;
    };
    // The d-pads, merged.
    Pad dpad() const;
    // The first pad's accelerometer, m/s² in SDL's controller axes.
    std::optional<engine::Vec3> accelerometer() const;
    void closeAll();

  private:
    struct Open {
        SDL_GameController* controller;
        SDL_JoystickID id;
        bool accelerometer;
    };
    void add(int deviceIndex);
    void remove(SDL_JoystickID id);
    std::vector<Open> pads_;
};

}  // namespace desktop
