#pragma once
// A level as the game sees it, planned with no engine runtime behind it: its spawn (the root's
// direct child "Spawn"), its goal (the first node tagged "star") and the path between them for
// the given ball. The autopilot steers along it; the level tests and the generator use it to
// prove that every maze can be solved.

#include <string>

#include "engine/core/math.hpp"
#include "engine/store/template.hpp"
#include "game/maze/occupancy_grid.hpp"
#include "game/maze/path_search.hpp"

namespace game {

struct LevelPlan {
    engine::Vec3 spawn;
    engine::Vec3 goal;
    Path path;
};

// When the grid at the given resolution has no way through, it tries twice more at half and a
// quarter of it.
// The plan, or why the level cannot be planned (no spawn, no goal, no way through).
engine::Result<LevelPlan> planLevel(const engine::TemplateNode& root,
                                    const GridOptions& gridOptions = {},
                                    const PathOptions& pathOptions = {});

}  // namespace game
