#pragma once
// Planning geometry for a maze template, with no engine runtime behind it: the world placement of
// every node of a template, an occupancy grid of the floor plane (x-z) for a ball of a given
// radius, and shortest paths on it. The autopilot steers the ball along these paths; the level
// tests and the generator use them to prove that every maze can be solved.
//
// 2D points are on the floor plane: Vec2::x is world x and Vec2::y is world z.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/store/template.hpp"

namespace maze {

// A node's box in world space: an oriented box, and the axis-aligned bounds that contain it.
struct WorldBox {
    engine::Vec3 center;
    engine::Quat rotation;
    engine::Vec3 halfSize;  // along the box's own axes, scale applied
    engine::Vec3 min, max;  // world-aligned bounds
    bool isTrigger = false;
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

struct GridOptions {
    float ballRadius = 0.5f;
    float margin = 0.05f;  // kept free beyond the radius
    // Cell edge in metres. Half a metre keeps planning a 16 x 16 maze well under a millisecond
    // and finds any passage at least about 1.5 m wide for the default ball; planLevel looks
    // again at finer resolutions before it reports a level as unsolvable.
    float resolution = 0.5f;
    // The height the ball rolls on. Unset: the top of the non-trigger box with the largest
    // footprint (the floor).
    std::optional<float> floorTop;
    // Free cells closer than this to the inflated walls cost more to cross, which keeps paths
    // in the middle of corridors.
    float preferredClearance = 0.6f;
    float wallCostWeight = 3.0f;
    std::size_t maxCells = 1'000'000;  // refuse absurd worlds rather than allocate them
};

// Obstacles for the ball: every non-trigger box that rises above the floor top and whose bottom
// is below the top of the ball (so the floor itself, triggers and anything overhead are not).
std::vector<WorldBox> obstacleBoxes(std::span<const WorldNode> nodes, float floorTop,
                                    float ballRadius);
// The floor top as GridOptions describes it; 0 when there is no box at all.
float findFloorTop(std::span<const WorldNode> nodes);

class OccupancyGrid {
  public:
    // A grid covering the obstacles and the extra points (typically start and goal), with a
    // border. None (and `error` set) when the world is too large for options.maxCells.
    static std::optional<OccupancyGrid> build(std::span<const WorldBox> obstacles,
                                              std::span<const engine::Vec2> extraPoints,
                                              const GridOptions& options,
                                              std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    float resolution() const { return resolution_; }
    engine::Vec2 origin() const { return origin_; }  // corner of cell (0, 0)
    const GridOptions& options() const { return options_; }

    bool inside(int ix, int iz) const { return ix >= 0 && iz >= 0 && ix < width_ && iz < height_; }
    bool blocked(int ix, int iz) const { return !inside(ix, iz) || clearance(ix, iz) <= 0; }
    // Distance from the cell centre to the nearest inflated obstacle (<= 0: blocked), capped.
    float clearance(int ix, int iz) const { return clearance_[index(ix, iz)]; }
    bool blockedAt(engine::Vec2 p) const;
    float clearanceAt(engine::Vec2 p) const;  // <= 0 outside the grid

    int cellX(float x) const;
    int cellZ(float z) const;
    engine::Vec2 cellCenter(int ix, int iz) const;
    std::size_t index(int ix, int iz) const {
        return static_cast<std::size_t>(iz) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(ix);
    }

  private:
    OccupancyGrid() = default;
    GridOptions options_;
    int width_ = 0, height_ = 0;
    float resolution_ = 0.25f;
    engine::Vec2 origin_;
    std::vector<float> clearance_;
};

struct PathOptions {
    // Straight shortcuts between waypoints must keep at least this clearance (or what the
    // shortcut's ends have, if less), so smoothing does not graze walls.
    float smoothingClearance = 0.3f;
    bool smooth = true;
    // A start or goal inside an inflated wall is moved to the nearest free cell within this
    // distance.
    float snapDistance = 1.5f;
};

struct Path {
    bool found = false;
    std::string error;                    // why not, when not found
    std::vector<engine::Vec2> waypoints;  // start first, goal last
    float length = 0;                     // metres along the waypoints
};

// Shortest path over the grid (A*, 8-connected, never cutting a blocked corner), simplified.
Path findPath(const OccupancyGrid& grid, engine::Vec2 start, engine::Vec2 goal,
              const PathOptions& options = {});

float pathLength(std::span<const engine::Vec2> points);

// A level as the game sees it: its spawn (the root's direct child "Spawn"), its goal (the first
// node tagged "star") and the path between them for the given ball. When the grid at the given
// resolution has no way through, it tries twice more at half and a quarter of it.
struct LevelPlan {
    bool ok = false;
    std::string error;
    engine::Vec3 spawn;
    engine::Vec3 goal;
    Path path;
};
LevelPlan planLevel(const engine::TemplateNode& root, const GridOptions& gridOptions = {},
                    const PathOptions& pathOptions = {});

}  // namespace maze
