/*
 * Flattens a template's node tree into a list of nodes placed in world space and answers questions
 * about that list: lookups by name or tag, the height of the floor, and the boxes that stand in a
 * ball's way. placeTemplate comes first, since the other functions only scan such a list and hand
 * back the first match in its order. The nodes point into the template, so the template has to
 * outlive the list.
 */
#include "game/maze/template_placement.hpp"

#include <cmath>

#include "engine/core/transform.hpp"

namespace game {

using engine::Quat;
using engine::TemplateNode;
using engine::Transform;
using engine::Vec3;

namespace {

// Stored rotations are only nearly unit length (and a hand-edited one may be anything): the
// planner works with unit ones, and with none at all for a rotation that has no direction.
Quat normalized(const Quat& q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as a negated test so that a NaN length, which fails every comparison, is rejected
    // too; an overflowed length is caught by isfinite.
    if (!(len > 1e-6f) || !std::isfinite(len)) return {};
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Vec3 absVec(const Vec3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

WorldBox placeBox(const engine::TemplateBox& box, const Transform& world) {
    WorldBox out;
    out.center = world.apply(box.center);
    out.rotation = world.rotation;
    // A mirrored node has a negative scale, so the sign is dropped: size 2 under scale -3 gives a
    // half size of 3.
    out.halfSize = absVec(world.scale.scaled(box.size)) * 0.5f;
    out.isTrigger = box.isTrigger;
    Vec3 ax = world.rotation.rotate({1, 0, 0}), ay = world.rotation.rotate({0, 1, 0}),
         az = world.rotation.rotate({0, 0, 1});
    // Each box axis adds its half size times its lean along the world axis. Half sizes 2 and 1 in
    // x and z, turned 45 degrees about y, reach 2 * 0.707 + 1 * 0.707, about 2.12, along x.
    Vec3 extent =
        absVec(ax) * out.halfSize.x + absVec(ay) * out.halfSize.y + absVec(az) * out.halfSize.z;
    out.min = out.center - extent;
    out.max = out.center + extent;
    return out;
}

}  // namespace

// Testing the bounds is enough: a NaN or infinity in the centre or half sizes carries over into
// them.
bool WorldBox::finite() const {
    return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(min.z) &&
           std::isfinite(max.x) && std::isfinite(max.y) && std::isfinite(max.z);
}

std::vector<WorldNode> placeTemplate(const TemplateNode& root) {
    std::vector<WorldNode> out;
    struct Pending {
        const TemplateNode* node;
        int parent;
    };
    // Parents are kept as indices, not pointers, because `out` may move its elements as it grows.
    std::vector<Pending> stack{{&root, -1}};
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        WorldNode w;
        w.node = p.node;
        w.parent = p.parent;
        Transform world{p.node->position, normalized(p.node->rotation), p.node->scale};
        if (p.parent >= 0) {
            // The parent is already in `out`, as children are stacked only after it is stored.
            // This reference must not be used after the push_back below.
            const WorldNode& parent = out[static_cast<std::size_t>(p.parent)];
            w.depth = parent.depth + 1;
            world = compose({parent.position, parent.rotation, parent.scale}, world);
            // Normalised again so that rounding errors do not build up with depth.
            world.rotation = normalized(world.rotation);
        }
        w.position = world.position;
        w.rotation = world.rotation;
        w.scale = world.scale;
        if (p.node->box) w.box = placeBox(*p.node->box, world);
        int index = static_cast<int>(out.size());
        out.push_back(w);
        // Reversed, so the first child comes off the stack first: pre-order in child order.
        for (auto it = p.node->children.rbegin(); it != p.node->children.rend(); ++it)
            stack.push_back({&*it, index});
    }
    return out;
}

const WorldNode* findByName(std::span<const WorldNode> nodes, std::string_view name) {
    for (const WorldNode& n : nodes)
        if (n.node->name == name) return &n;
    return nullptr;
}

const WorldNode* findByTag(std::span<const WorldNode> nodes, std::string_view tag) {
    for (const WorldNode& n : nodes)
        if (n.node->tag == tag) return &n;
    return nullptr;
}

const WorldNode* findChild(std::span<const WorldNode> nodes, int parentIndex,
                           std::string_view name) {
    for (const WorldNode& n : nodes)
        if (n.parent == parentIndex && n.node->name == name) return &n;
    return nullptr;
}

float findFloorTop(std::span<const WorldNode> nodes) {
    // Starting below zero lets even a box with no footprint count as the floor; on equal areas the
    // first in the list stays.
    float bestArea = -1, top = 0;
    for (const WorldNode& n : nodes) {
        if (!n.box || n.box->isTrigger || !n.box->finite()) continue;
        float area = (n.box->max.x - n.box->min.x) * (n.box->max.z - n.box->min.z);
        if (area > bestArea) {
            bestArea = area;
            top = n.box->max.y;
        }
    }
    return top;
}

std::vector<WorldBox> obstacleBoxes(std::span<const WorldNode> nodes, float floorTop,
                                    float ballRadius) {
    std::vector<WorldBox> out;
    for (const WorldNode& n : nodes) {
        if (!n.box || n.box->isTrigger || !n.box->finite()) continue;
        if (n.box->max.y <= floorTop + 1e-3f) continue;           // the floor, or flush with it
        // With the floor at 0 and a radius of 0.5, a box whose underside is at 0.9 is an obstacle
        // and one at 1.0 is not.
        if (n.box->min.y >= floorTop + 2 * ballRadius) continue;  // overhead: the ball rolls under
        out.push_back(*n.box);
    }
    return out;
}

}  // namespace game
