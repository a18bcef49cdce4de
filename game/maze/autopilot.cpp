#include "game/maze/autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/resource_store.hpp"
#include "game/maze/level_plan.hpp"

namespace game {
namespace {

constexpr float kCruiseSpeed = 6.0f;  // m/s on straight runs
constexpr float kCornerSpeed = 2.2f;  // m/s when arriving at a turn
constexpr float kBraking = 4.0f;      // m/s^2 the autopilot plans to brake with
constexpr float kReach = 0.7f;        // m: a waypoint counts as reached
constexpr float kGain = 0.45f;        // deflection per m/s of velocity error
// Tilt mode pushes with the reading times the speed, the joystick with half of it.
constexpr float kTiltPerDeflection = 0.5f;

engine::Vec2 xz(const engine::Vec3& v) {
    return {v.x, v.z};
}
float len(engine::Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
engine::Vec2 sub(engine::Vec2 a, engine::Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}

}  // namespace

bool Autopilot::plan(PlayerInteraction& player) {
    waypoints_.clear();
    next_ = 0;
    auto& rt = player.runtime();
    auto maze = rt.resources().loadTemplate(levelTemplatePath(player.level));
    if (!maze) return false;
    auto plan = planLevel(*maze);
    if (!plan.ok()) {
        engine::Log::error("autopilot: no path in level " + std::to_string(player.level) + ": " +
                           plan.error());
        return false;
    }
    // The path was planned from the template's spawn; start from where the ball really is.
    waypoints_ = plan.value().path.waypoints;
    next_ = waypoints_.size() > 1 ? 1 : 0;
    return true;
}

void Autopilot::steer(PlayerInteraction& player) {
    engine::Rigidbody* body = player.rb.get();
    if (!body || waypoints_.empty() || player.reachedGoal()) {
        command(player, {});
        return;
    }
    engine::Vec2 p = xz(player.gameObject().position());
    while (next_ + 1 < waypoints_.size() && len(sub(waypoints_[next_], p)) < kReach) ++next_;
    engine::Vec2 target = waypoints_[next_];
    engine::Vec2 toTarget = sub(target, p);
    float distance = len(toTarget);

    // Arrive at a turn slowly enough to make it; the goal itself may be taken at speed.
    bool last = next_ + 1 >= waypoints_.size();
    float arrival = last ? kCruiseSpeed : kCornerSpeed;
    float speed = std::min(kCruiseSpeed, std::sqrt(arrival * arrival + 2 * kBraking * distance));
    engine::Vec2 desired = distance > 1e-3f ? engine::Vec2{toTarget.x / distance * speed,
                                                           toTarget.y / distance * speed}
                                            : engine::Vec2{};
    engine::Vec2 v = xz(body->velocity());
    engine::Vec2 error = sub(desired, v);
    command(player,
            {std::clamp(error.x * kGain, -1.0f, 1.0f), std::clamp(error.y * kGain, -1.0f, 1.0f)});
}

void Autopilot::command(PlayerInteraction& player, engine::Vec2 push) {
    if (player.modoJuego != 0) {
        if (engine::Joystick* stick = player.js.get()) stick->setDeflection(push);
        return;
    }
    // Tilt: the same push through the phone's angle. A tilt of a (in g) pushes with a × speed,
    // twice what the joystick's deflection a gives, so the phone leans half as far; the reading
    // keeps its length of 1 g, the rest pointing into the screen.
    float length = std::sqrt(push.x * push.x + push.y * push.y);
    if (length > 1) push = {push.x / length, push.y / length};
    engine::Vec2 a{push.x * kTiltPerDeflection, push.y * kTiltPerDeflection};
    player.runtime().input().setAcceleration(
        {a.x, a.y, -std::sqrt(std::max(0.0f, 1 - a.x * a.x - a.y * a.y))});
}

}  // namespace game
