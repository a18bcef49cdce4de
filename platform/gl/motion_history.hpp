#pragma once
// Smooths moving objects between physics steps. Physics moves bodies only in fixed steps, so a
// frame drawn between two steps would show the last step's pose and the picture would judder
// whenever the frame rate and the step rate drift apart. The history keeps each drawn object's
// pose at the last two steps and draws it `blend` of the way between them (one step behind, the
// usual price of interpolation). When several steps ran since the last frame, the pose a step
// before the latest is taken on the line between the two seen, so the object keeps its pace on
// the screen. An object that jumps far (a spawn, a respawn) is drawn where it is.

#include <cstdint>
#include <unordered_map>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace gl {

struct Pose {
    engine::Vec3 position;
    engine::Quat rotation;
};

class MotionHistory {
  public:
    // Farther than this between two steps counts as a jump, not motion.
    static constexpr float kJumpDistance = 3.0f;

    // Once per drawn frame, with the physics clock and its step: tells how many steps ran since
    // the last draw.
    void beginFrame(double fixedTime, double fixedStep);
    // Where to draw `object`, which is now at `current`; `blend` (0..1) is how far the frame
    // lies past the last step.
    Pose pose(engine::ObjectHandle object, const Pose& current, double blend);
    // Forgets objects that were not drawn this frame.
    void endFrame();
    void clear();
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Pose previous;
        Pose latest;
        std::uint64_t seenFrame = 0;
    };
    std::unordered_map<engine::ObjectHandle, Entry> entries_;
    double lastFixedTime_ = -1;
    int steps_ = 0;  // physics steps since the last frame
    std::uint64_t frame_ = 0;
};

}  // namespace gl
