#pragma once
// A level's run as the inputs that played it: the push the ball got in each physics step, from
// the level's first step to the one in which the ball reached the goal. The game is
// deterministic, so giving a fresh level the same pushes step by step plays the same run again,
// to the goal in the same step.
//
// Kept as text, runs of equal steps on one line (floats by their bits, so nothing is rounded):
//   maze3d-replay 1
//   level 12
//   maze 3f2a91c0          (the level's layout, replay.cpp's mazeId)
//   steps 734              (physics steps to the goal)
//   time 12233             (the run's time on the level's clock, milliseconds)
//   120 00000000 42160000  (120 steps of push x = 0, z = 37.5)
//   ...

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {
class GameObject;
}

namespace game {

struct Replay {
    static constexpr int kVersion = 1;
    // An hour of steps: longer runs are not kept, and longer files are not read.
    static constexpr std::size_t kMaxSteps = 60 * 60 * 60;

    int level = 0;
    std::uint32_t maze = 0;
    int timeMs = 0;
    std::vector<engine::Vec2> pushes = {};  // (x, z) of each step's force

    std::string serialize() const;
    // None, with what is wrong in `why`, for a text that is not a whole replay.
    static std::optional<Replay> parse(std::string_view text, std::string& why);
    friend bool operator==(const Replay&, const Replay&) = default;
};

// A fingerprint of a level's layout: every object of the maze's tree, its name, place and size,
// so a replay recorded on another maze under the same number is told apart.
std::uint32_t mazeId(const engine::GameObject& maze);

}  // namespace game
