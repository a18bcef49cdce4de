/*
 * Turns a level template into a route: it places the nodes in world space, picks out spawn and
 * goal, collects the boxes that block the ball, and searches a grid built from them. Each failure
 * returns early with its reason in error and ok still false. Spawn and goal are already filled in
 * when only the grid or the search fails.
 */
#include "game/maze/level_plan.hpp"

#include <string>
#include <vector>

#include "game/maze/occupancy_grid.hpp"
#include "game/maze/template_placement.hpp"

namespace game {

using engine::TemplateNode;
using engine::Vec2;

LevelPlan planLevel(const TemplateNode& root, const GridOptions& gridOptions,
                    const PathOptions& pathOptions) {
    LevelPlan plan;
    std::vector<WorldNode> nodes = placeTemplate(root);
    const WorldNode* spawn = findChild(nodes, 0, "Spawn");
    if (!spawn) {
        plan.error = "the root has no child named 'Spawn'";
        return plan;
    }
    const WorldNode* star = findByTag(nodes, "star");
    if (!star) {
        plan.error = "no object is tagged 'star'";
        return plan;
    }
    plan.spawn = spawn->position;
    plan.goal = star->position;
    float floorTop = gridOptions.floorTop ? *gridOptions.floorTop : findFloorTop(nodes);
    std::vector<WorldBox> walls = obstacleBoxes(nodes, floorTop, gridOptions.ballRadius);
    // The plane's second coordinate is world z. Both ends also go into the grid's bounds, so it
    // covers them even outside the walls.
    Vec2 ends[2] = {{plan.spawn.x, plan.spawn.z}, {plan.goal.x, plan.goal.z}};
    std::string error;
    auto grid = OccupancyGrid::build(walls, ends, gridOptions, &error);
    if (!grid) {
        plan.error = error;
        return plan;
    }
    plan.path = findPath(*grid, ends[0], ends[1], pathOptions);
    // A coarse grid can miss a passage only a little wider than the ball: look again, finer.
    GridOptions finer = gridOptions;
    for (int retry = 0; retry < 2 && !plan.path.found; ++retry) {
        finer.resolution *= 0.5f;
        auto fine = OccupancyGrid::build(walls, ends, finer, &error);
        // A finer grid may exceed the cell limit; the error reported is then that of the last
        // search.
        if (!fine) break;
        plan.path = findPath(*fine, ends[0], ends[1], pathOptions);
    }
    plan.ok = plan.path.found;
    if (!plan.ok) plan.error = plan.path.error;
    return plan;
}

}  // namespace game
