#include "platform/desktop/tilt_sensor.hpp"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

using engine::Vec2;

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vec2 clampToUnit(Vec2 v) {
    float l = length(v);
    return l > 1 ? Vec2{v.x / l, v.y / l} : v;
}

}  // namespace

Vec2 TiltSensor::applyDeadZone(Vec2 stick) {
    stick = clampToUnit(stick);
    float l = length(stick);
    if (l <= kStickDeadZone) return {};
    float k = (l - kStickDeadZone) / (1 - kStickDeadZone) / l;
    return {stick.x * k, stick.y * k};
}

engine::Vec3 TiltSensor::readingForTilt(Vec2 tilt) {
    tilt = clampToUnit(tilt);
    float x = tilt.x * kMaxTilt, y = tilt.y * kMaxTilt;
    return {x, y, -std::sqrt(std::max(0.0f, 1 - x * x - y * y))};
}

engine::Vec3 TiltSensor::readingForController(const engine::Vec3& a) {
    // The phone's axes on the controller: x = x, y (its top edge, away from the player) = -z,
    // z (out of the screen) = y. A phone reports the pull of gravity, the opposite of what the
    // controller's sensor measures.
    return engine::Vec3{-a.x, a.z, -a.y} / kStandardGravity;
}

Vec2 TiltSensor::direction(const Controls& c) {
    Vec2 keys{float(c.right) - float(c.left), float(c.up) - float(c.down)};
    Vec2 stick = applyDeadZone(c.stick);
    return clampToUnit({keys.x + stick.x, keys.y + stick.y});
}

engine::Vec3 TiltSensor::update(const Controls& c, double seconds) {
    Vec2 target = clampToUnit({float(c.right) - float(c.left), float(c.up) - float(c.down)});
    float step = float(std::max(seconds, 0.0) / kRampSeconds);
    Vec2 d{target.x - keys_.x, target.y - keys_.y};
    float dl = length(d);
    if (dl <= step)
        keys_ = target;
    else
        keys_ = {keys_.x + d.x / dl * step, keys_.y + d.y / dl * step};

    Vec2 stick = applyDeadZone(c.stick);
    Vec2 tilt = clampToUnit({keys_.x + stick.x, keys_.y + stick.y});
    if (length(tilt) < 1e-4f && c.controllerAccel) return readingForController(*c.controllerAccel);
    return readingForTilt(tilt);
}

}  // namespace desktop
