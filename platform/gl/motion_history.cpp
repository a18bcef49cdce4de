/*
 * Turns the physics clock into a step count per frame, then uses it to update and blend each
 * object's two remembered poses. A frame calls beginFrame, then pose once per drawn object, then
 * endFrame.
 */
#include "platform/gl/motion_history.hpp"

#include <algorithm>
#include <cmath>

namespace gl {
namespace {

using engine::Quat;
using engine::Vec3;

bool samePose(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation;
}

Quat nlerp(Quat a, const Quat& b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping takes the shorter way round.
    if (dot < 0) a = {-a.x, -a.y, -a.z, -a.w};
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len < 1e-6f) return b;
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

}  // namespace

void MotionHistory::beginFrame(double fixedTime, double fixedStep) {
    ++frame_;
    steps_ = 0;
    // An unchanged clock means no steps; the first frame, or any other change, counts as at least
    // one.
    if (fixedTime != lastFixedTime_)
        steps_ = lastFixedTime_ < 0 || fixedStep <= 0
                     ? 1
                     : std::max(1, int(std::lround((fixedTime - lastFixedTime_) / fixedStep)));
    lastFixedTime_ = fixedTime;
}

Pose MotionHistory::pose(engine::ObjectHandle object, const Pose& current, double blend) {
    auto [it, inserted] = entries_.try_emplace(object);
    Entry& e = it->second;
    // An object not drawn in the previous frame starts afresh instead of sliding from a stale
    // pose.
    bool continuous = e.seenFrame + 1 == frame_;
    e.seenFrame = frame_;
    if (inserted || !continuous) {
        e.previous = e.latest = current;
        return current;
    }
    if (steps_ > 0) {
        // The pose a step before the latest: the last one seen, or on the way from it.
        const float back = float(steps_ - 1) / float(steps_);
        // After 3 steps, back is 2/3; after 1 it is 0, which is simply the old latest pose.
        e.previous = {Vec3::lerp(e.latest.position, current.position, back),
                      nlerp(e.latest.rotation, current.rotation, back)};
        e.latest = current;
    } else if (!samePose(current, e.latest)) {
        // Moved outside a physics step (game code in an update): nothing to blend between.
        e.previous = e.latest = current;
    }
    // Collapsing the pair makes the blend below return the latest pose.
    if ((e.latest.position - e.previous.position).length() > kJumpDistance) e.previous = e.latest;
    float t = float(std::clamp(blend, 0.0, 1.0));
    return {Vec3::lerp(e.previous.position, e.latest.position, t),
            nlerp(e.previous.rotation, e.latest.rotation, t)};
}

void MotionHistory::endFrame() {
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.seenFrame != frame_; });
}

void MotionHistory::clear() {
    entries_.clear();
    lastFixedTime_ = -1;
}

}  // namespace gl
