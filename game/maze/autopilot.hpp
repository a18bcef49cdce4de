#pragma once
// Steers the ball of a running level through the on-screen joystick, as a player's thumb would:
// it reads where the ball is and how fast it rolls, and sets the joystick's deflection toward
// the next point of the shortest path to the goal. It applies no force or position of its own.

#include <vector>

#include "engine/core/math.hpp"
#include "game/maze/player_interaction.hpp"

namespace game {

class Autopilot {
  public:
    // Plans the path of the level the controller has loaded. False (logged) when it cannot.
    bool plan(PlayerInteraction& player);
    // Called once per frame, before the frame runs.
    void steer(PlayerInteraction& player);
    bool planned() const { return !waypoints_.empty(); }

  private:
    std::vector<engine::Vec2> waypoints_;
    std::size_t next_ = 0;
};

}  // namespace game
