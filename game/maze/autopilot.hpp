#pragma once
// Steers the ball of a running level in the level's control mode, as a player would: with the
// on-screen joystick (the thumb's deflection) or, in tilt mode, by tilting the phone (the
// accelerometer reading). It reads where the ball is and how fast it rolls, and pushes toward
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
    // Gives the push (each axis -1..1, as a joystick's deflection) through the control in use.
    void command(PlayerInteraction& player, engine::Vec2 push);

    std::vector<engine::Vec2> waypoints_;
    std::size_t next_ = 0;
};

}  // namespace game
