/*
 * Turns touch points and direction keys into one deflection. finger_ decides who drives: while it
 * is 0 or more, only that finger's moves count and keys are ignored.
 */
#include "engine/overlay/joystick.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/overlay/rect.hpp"

namespace engine {

void Joystick::setDeflection(Vec2 d) {
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len > 1) d = {d.x / len, d.y / len};
    deflection_ = d;
}

void Joystick::touchDown(int fingerId, Vec2 p) {
    finger_ = fingerId;
    touchMove(fingerId, p);
}

void Joystick::touchMove(int fingerId, Vec2 p) {
    if (fingerId != finger_) return;
    auto* rect = gameObject().getComponent<OverlayRect>();
    if (!rect) return;
    Vec2 c = rect->screenCenter();
    float radius = rect->screenSize().x / 2;
    if (radius <= 0) return;
    // Screen y grows downward, hence the swapped terms. With radius 60, a touch 30 right of and 30
    // above the centre gives (0.5, 0.5).
    setDeflection({(p.x - c.x) / radius, (c.y - p.y) / radius});
}

void Joystick::keys(Vec2 d) {
    if (finger_ >= 0) return;
    if (d.x != 0 || d.y != 0) {
        setDeflection(d);
        keyDriven_ = true;
    } else if (keyDriven_) {
        keyDriven_ = false;
        release();
    }
}

void Joystick::touchUp(int fingerId) {
    if (fingerId != finger_) return;
    finger_ = -1;
    release();
}

}  // namespace engine
