/*
 * The first update() plans the level's path and lays the arrow along its start; later ones only
 * count time and watch the ball until the object is switched off. An empty direction_ means no
 * arrow could be placed, and hides it in that same first update.
 */
#include "game/maze/goal_pointer.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/resource_store.hpp"
#include "game/maze/level_plan.hpp"
#include "game/maze/player_interaction.hpp"

namespace game {
namespace {

constexpr float kAhead = 1.6f;      // m from the ball to the arrow's middle
constexpr float kLookAlong = 2.5f;  // m along the path the arrow points at

}  // namespace

void GoalPointer::place() {
    // Set before the checks, so a failed attempt is not repeated; the controller must have its
    // laberinto() by then.
    placed_ = true;
    PlayerInteraction* p = player.get();
    if (!p || !p->laberinto()) return;
    auto maze = runtime().resources().loadTemplate(levelTemplatePath(p->level));
    if (!maze) return;
    auto plan = planLevel(*maze);
    if (!plan.ok() || plan.value().path.waypoints.size() < 2) return;
    const std::vector<engine::Vec2>& path = plan.value().path.waypoints;
    // The point a few metres along the path, from where the ball is.
    start_ = p->gameObject().position();
    engine::Vec2 from{start_.x, start_.z}, target = path.back();
    float walked = 0;
    for (std::size_t k = 1; k < path.size(); ++k) {
        engine::Vec2 a = path[k - 1], b = path[k];
        float d = std::hypot(b.x - a.x, b.y - a.y);
        // For a path (0,0), (2,0), (2,4) the second leg starts with walked = 2, so t = 0.5 / 4 and
        // the target is (2, 0.5). A path shorter than kLookAlong keeps its last point.
        if (walked + d >= kLookAlong && d > 0) {
            float t = (kLookAlong - walked) / d;
            target = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            break;
        }
        walked += d;
    }
    engine::Vec2 way{target.x - from.x, target.y - from.y};
    float length = std::hypot(way.x, way.y);
    if (length < 1e-3f) return;
    direction_ = engine::Vec2{way.x / length, way.y / length};
    constexpr float kDegrees = 57.29578f;
    gameObject().setPosition(
        {start_.x + direction_->x * kAhead, 0.06f, start_.z + direction_->y * kAhead});
    // x comes first in atan2 because yaw 0 faces +z: a way of (1, 0) gives 90 degrees.
    gameObject().setRotation(
        engine::Quat::fromEulerDegrees(0, std::atan2(direction_->x, direction_->y) * kDegrees, 0));
}

void GoalPointer::update() {
    if (!placed_) place();
    PlayerInteraction* p = player.get();
    shown_ += runtime().time().delta();
    bool moved = p && (p->gameObject().position() - start_).length() > 1;
    if (!direction_ || moved || shown_ > kSeconds || (p && p->reachedGoal()))
        gameObject().setActive(false);
}

}  // namespace game
