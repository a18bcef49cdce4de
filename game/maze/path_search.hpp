#pragma once
// Shortest paths for the ball over an occupancy grid: the way the autopilot steers, and the
// proof the level tests and the generator ask for that a maze can be solved.
//
// 2D points are on the floor plane: Vec2::x is world x and Vec2::y is world z.

#include <span>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/result.hpp"
#include "game/maze/occupancy_grid.hpp"

namespace game {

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
    std::vector<engine::Vec2> waypoints;  // start first, goal last
    float length = 0;                     // metres along the waypoints
};

// Shortest path over the grid (A*, 8-connected, never cutting a blocked corner), simplified; or
// why there is none.
engine::Result<Path> findPath(const OccupancyGrid& grid, engine::Vec2 start, engine::Vec2 goal,
                              const PathOptions& options = {});

float pathLength(std::span<const engine::Vec2> points);

}  // namespace game
