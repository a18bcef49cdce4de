#pragma once
// The on-screen joystick: a touch that goes down inside it drags the knob; the deflection is
// the knob's offset over the joystick's radius, each axis between -1 and 1, 0 at rest.
// Vertical is positive when the knob is pushed up the screen.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Joystick : public Cloneable<Joystick> {
  public:
    float horizontal() const { return deflection_.x; }
    float vertical() const { return deflection_.y; }

    // A thumb on the knob at this deflection (clamped to the unit circle); used by the event
    // system for touches and by the autopilot and scripts directly.
    void setDeflection(Vec2 d);
    void release() { setDeflection({0, 0}); }

    // Touch handling, called by the event system.
    void touchDown(int fingerId, Vec2 screenPoint);
    void touchMove(int fingerId, Vec2 screenPoint);
    void touchUp(int fingerId);
    // The direction keys, once a frame: while no finger holds the knob they push it, and it goes
    // back to rest when they are let go (a deflection given by setDeflection stays).
    void keys(Vec2 direction);

    void onDisable() override {
        release();
        finger_ = -1;
    }

  private:
    Vec2 deflection_;
    int finger_ = -1;
    bool keyDriven_ = false;
};

}  // namespace engine
