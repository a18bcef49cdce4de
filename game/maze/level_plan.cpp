/*
 * Turns a maze template into spawn, goal and path: it places the nodes, finds both ends, collects
 * the walls, then searches an occupancy grid. A step that fails returns its reason in the Result.
 * The walls and ends are worked out once and shared by the finer searches.
 */
#include "game/maze/level_plan.hpp"

#include <string>
#include <vector>

#include "game/maze/occupancy_grid.hpp"
#include "game/maze/template_placement.hpp"

namespace game {

using engine::TemplateNode;
using engine::Vec2;

engine::Result<LevelPlan> planLevel(const TemplateNode& root, const GridOptions& gridOptions,
                                    const PathOptions& pathOptions) {
    using Planned = engine::Result<LevelPlan>;
    LevelPlan plan;
    std::vector<WorldNode> nodes = placeTemplate(root);
    const WorldNode* spawn = findChild(nodes, 0, "Spawn");
    if (!spawn) return Planned::failure("the root has no child named 'Spawn'");
    const WorldNode* star = findByTag(nodes, "star");
    if (!star) return Planned::failure("no object is tagged 'star'");
    plan.spawn = spawn->position;
    plan.goal = star->position;
    float floorTop = gridOptions.floorTop ? *gridOptions.floorTop : findFloorTop(nodes);
    std::vector<WorldBox> walls = obstacleBoxes(nodes, floorTop, gridOptions.ballRadius);
    // The floor plane as 2D points: world z becomes y.
    Vec2 ends[2] = {{plan.spawn.x, plan.spawn.z}, {plan.goal.x, plan.goal.z}};
    engine::Result<OccupancyGrid> grid = OccupancyGrid::build(walls, ends, gridOptions);
    if (!grid.ok()) return Planned::failure(grid.error());
    engine::Result<Path> path = findPath(grid.value(), ends[0], ends[1], pathOptions);
    // A coarse grid can miss a passage only a little wider than the ball: look again, finer.
    GridOptions finer = gridOptions;
    // A resolution of 0.4 is retried at 0.2, then 0.1, and the first path found ends the loop. If
    // a finer grid cannot be built, path still holds the previous search's error, which is the one
    // returned below.
    for (int retry = 0; retry < 2 && !path.ok(); ++retry) {
        finer.resolution *= 0.5f;
        engine::Result<OccupancyGrid> fine = OccupancyGrid::build(walls, ends, finer);
        if (!fine.ok()) break;
        path = findPath(fine.value(), ends[0], ends[1], pathOptions);
    }
    if (!path.ok()) return Planned::failure(path.error());
    plan.path = std::move(path.value());
    return Planned::success(std::move(plan));
}

}  // namespace game
