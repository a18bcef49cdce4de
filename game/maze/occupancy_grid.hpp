#pragma once
// An occupancy grid of the floor plane (x-z) for a ball of a given radius: for each cell, how far
// its centre is from the nearest wall grown by the ball's radius, so a cell with no clearance is
// one the ball's centre cannot reach.
//
// 2D points are on the floor plane: Vec2::x is world x and Vec2::y is world z.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/result.hpp"
#include "game/maze/template_placement.hpp"

namespace game {

struct GridOptions {
    float ballRadius = 0.5f;
    float margin = 0.05f;  // kept free beyond the radius
    // Cell edge in metres. Half a metre keeps planning a 16 x 16 maze well under a millisecond
    // and finds any passage at least about 1.5 m wide for the default ball; planLevel looks
    // again at finer resolutions before it reports a level as unsolvable.
    float resolution = 0.5f;
    // The height the ball rolls on. Unset: what findFloorTop finds (the top of the floor).
    std::optional<float> floorTop;
    // Free cells closer than this to the inflated walls cost more to cross, which keeps paths
    // in the middle of corridors.
    float preferredClearance = 0.6f;
    float wallCostWeight = 3.0f;
    std::size_t maxCells = 1'000'000;  // refuse absurd worlds rather than allocate them
};

class OccupancyGrid {
  public:
    // A grid covering the obstacles and the extra points (typically start and goal), with a
    // border; or why not, as when the world is too large for options.maxCells.
    static engine::Result<OccupancyGrid> build(std::span<const WorldBox> obstacles,
                                               std::span<const engine::Vec2> extraPoints,
                                               const GridOptions& options);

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

}  // namespace game
