#pragma once
// Input as the game reads it each frame: touches with their phases, the accelerometer in g and
// the back key. Platforms (desktop, headless script) feed raw pointer events between frames;
// beginFrame() turns them into this frame's touch phases, one phase change per touch per frame.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // screen pixels, origin at the top left, y down
    Vec2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // Raw events from the platform, applied at the next beginFrame().
    void pointerDown(int fingerId, Vec2 position);
    void pointerMove(int fingerId, Vec2 position);
    void pointerUp(int fingerId, Vec2 position);
    void pointerCancel(int fingerId);
    void setAcceleration(const Vec3& g) { acceleration_ = g; }
    // The way the arrow keys (a pad's buttons or stick) point, each axis -1..1, +y up the
    // screen: where a keyboard exists, they push the on-screen joystick as a thumb would.
    void setDirectionKeys(Vec2 direction) { directionKeys_ = direction; }
    void pressBack() { backQueued_ = true; }

    void beginFrame();

    const std::vector<Touch>& touches() const { return touches_; }
    std::size_t touchCount() const { return touches_.size(); }
    const Touch& touch(std::size_t i) const { return touches_[i]; }
    const Vec3& acceleration() const { return acceleration_; }
    Vec2 directionKeys() const { return directionKeys_; }
    // True in the frame the back key went down, unless something on screen took it.
    bool backKeyDown() const { return backDown_; }
    // What is on top (a panel, a dialog) answers the back key: nothing under it sees it.
    void takeBackKey() { backDown_ = false; }

  private:
    struct Event {
        enum Kind { Down, Move, Up, Cancel } kind;
        int fingerId;
        Vec2 position;
    };
    struct Finger {
        int id;
        Vec2 position;
        Vec2 lastPosition;
        TouchPhase phase;
    };
    Finger* finger(int id);

    std::deque<Event> events_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    Vec3 acceleration_{0, 0, -1};  // lying flat, screen up
    Vec2 directionKeys_;
    bool backQueued_ = false;
    bool backDown_ = false;
};

}  // namespace engine
