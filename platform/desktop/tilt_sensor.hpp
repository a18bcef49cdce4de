#pragma once
// The desktop's stand-in for a phone's accelerometer. Arrow keys / WASD and a gamepad's left
// stick tilt an imaginary phone lying flat; a gamepad's own accelerometer is read as the phone's
// when no key or stick is pushing. Readings are in g as a phone reports them: (0, 0, -1) lying
// flat, +x when tilted to the right, +y when tilted forward (the top edge down), |a| about 1.
//
// Keys ramp the tilt in and out over kRampSeconds, as a hand tilts a phone; a stick is already
// analogue and goes straight through, past a small dead zone.

#include <optional>

#include "engine/core/math.hpp"

namespace desktop {

class TiltSensor {
  public:
    static constexpr float kMaxTilt = 0.5f;  // g along an axis at a full push: 30 degrees
    static constexpr double kRampSeconds = 0.25;
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kStandardGravity = 9.80665f;

    struct Controls {
        bool left = false, right = false, up = false, down = false;
        engine::Vec2 stick;                           // -1..1, +y pushed up, before the dead zone
        std::optional<engine::Vec3> controllerAccel;  // m/s², SDL's game controller axes
    };

    // Advances `seconds` and returns this frame's reading.
    engine::Vec3 update(const Controls& controls, double seconds);
    // Where the keys and the stick point now, without the ramp (the on-screen joystick's push).
    static engine::Vec2 direction(const Controls& controls);

    // A stick deflection with the dead zone taken out and the rest stretched back to 0..1.
    static engine::Vec2 applyDeadZone(engine::Vec2 stick);
    // A tilt (-1..1 on each axis, length at most 1) as the reading of a phone tilted so.
    static engine::Vec3 readingForTilt(engine::Vec2 tilt);
    // SDL's controller accelerometer (x right, y up out of the face, z toward the player; it
    // reads +1 g upward at rest) as a phone's reading.
    static engine::Vec3 readingForController(const engine::Vec3& metresPerSecond2);

  private:
    engine::Vec2 keys_;
};

}  // namespace desktop
