#pragma once
// A golden arrow on the floor by the ball at a level's start, pointing the way to the goal (along
// the maze's shortest path, not through its walls), so the first look at a maze says where to go.
// It stays until the ball has rolled a metre or kSeconds have passed.

#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace game {

class PlayerInteraction;

class GoalPointer : public engine::Component {
  public:
    static constexpr float kSeconds = 3;

    engine::Ref<PlayerInteraction> player;

    void update() override;

    // The way from the level's spawn toward its goal, as a unit vector on the floor (x, z); none
    // when the level has no path.
    std::optional<engine::Vec2> direction() const { return direction_; }

  private:
    void place();

    bool placed_ = false;
    std::optional<engine::Vec2> direction_;
    engine::Vec3 start_;
    float shown_ = 0;
};

}  // namespace game
