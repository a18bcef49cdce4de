#pragma once
// Where every node of a maze template stands in the world, with no engine runtime behind it: the
// nodes' positions, rotations and scales composed down the tree exactly as the engine composes an
// instantiated template's objects, their boxes in world space, and what of them the ball meets.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/store/template.hpp"

namespace game {

// A node's box in world space: an oriented box, and the axis-aligned bounds that contain it.
struct WorldBox {
    engine::Vec3 center;
    engine::Quat rotation;
    engine::Vec3 halfSize;  // along the box's own axes, scale applied
    engine::Vec3 min, max;  // world-aligned bounds
    bool isTrigger = false;

    // False for a box a broken template has sent to infinity (or NaN): it is no obstacle.
    bool finite() const;
};

// One node of a template placed in the world. Positions, rotations and scales compose down the
// tree the way the engine composes transforms (the scale is the product of the scales along the
// way, as engines report a "lossy" scale under rotation).
struct WorldNode {
    const engine::TemplateNode* node = nullptr;
    int parent = -1;  // index into the same list; -1 for the root
    int depth = 0;    // 0 for the root
    engine::Vec3 position;
    engine::Quat rotation;
    engine::Vec3 scale{1, 1, 1};
    std::optional<WorldBox> box;
};

// Every node of the tree in depth-first pre-order (the root first, then each child's subtree in
// order), placed with the root at its own stored position. The pointers refer into `root`.
std::vector<WorldNode> placeTemplate(const engine::TemplateNode& root);

// The first node in pre-order with that name or tag; none if there is none.
const WorldNode* findByName(std::span<const WorldNode> nodes, std::string_view name);
const WorldNode* findByTag(std::span<const WorldNode> nodes, std::string_view tag);
// A direct child of nodes[parentIndex] with that name.
const WorldNode* findChild(std::span<const WorldNode> nodes, int parentIndex,
                           std::string_view name);

// The height the ball rolls on: the top of the non-trigger box with the largest footprint (the
// floor); 0 when there is no box at all.
float findFloorTop(std::span<const WorldNode> nodes);
// Obstacles for the ball: every non-trigger box that rises above the floor top and whose bottom
// is below the top of the ball (so the floor itself, triggers and anything overhead are not).
std::vector<WorldBox> obstacleBoxes(std::span<const WorldNode> nodes, float floorTop,
                                    float ballRadius);

}  // namespace game
