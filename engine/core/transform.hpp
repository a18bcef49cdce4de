#pragma once
// A transform as the object tree composes it: a position, a rotation and a per-axis scale, each
// relative to the parent. Scene objects, the physics bodies made from them and the maze planner
// all compose with this one piece of arithmetic, so the planner finds every wall exactly where
// the game puts it, to the last bit.

#include "engine/core/math.hpp"

namespace engine {

struct Transform {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};

    // A point given in this transform's own frame, in the frame the transform lives in: scaled,
    // then rotated, then moved.
    Vec3 apply(const Vec3& local) const { return position + rotation.rotate(local.scaled(scale)); }
};

// `local` placed under `parent`. The scale is the product of the scales along the way, which
// under a rotation is only close ("lossy"): a rotated non-uniform scale is a skew, and three
// numbers cannot hold one.
inline Transform compose(const Transform& parent, const Transform& local) {
    return {parent.apply(local.position), parent.rotation * local.rotation,
            parent.scale.scaled(local.scale)};
}

}  // namespace engine
