#pragma once
// The level generator: one perfect maze per level number, the same maze on every machine and
// every run (its own integer random source, no standard-library distributions), written as a
// template that the game loads as "Prefabs/Niveles/laberinto<N>".
//
// Geometry, in metres with y up: square cells of kCellSize, walls kWallThickness thick and
// kWallHeight high standing on a floor whose top is at y = 0. Cell (i, j) spans x in
// [i, i + 1] * kCellSize and z in [j, j + 1] * kCellSize; the spawn is the centre of cell (0, 0)
// and the goal the cell farthest from it along the maze.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/store/template.hpp"

namespace mazegen {

inline constexpr int kLevelCount = 105;
inline constexpr float kCellSize = 3.0f;
inline constexpr float kWallThickness = 0.5f;
inline constexpr float kWallHeight = 1.5f;
inline constexpr float kFloorThickness = 0.5f;
inline constexpr float kSpawnHeight = 0.5f;  // the ball's radius: resting on the floor
inline constexpr float kGoalSize = 1.5f;

struct Cell {
    int x = 0, z = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A perfect maze: every cell reachable from every other by exactly one way.
struct MazeLayout {
    int width = 0, height = 0;  // in cells
    // wallEast[z * width + x]: wall between (x, z) and (x + 1, z); meaningful for x < width - 1.
    // wallNorth[z * width + x]: wall between (x, z) and (x, z + 1); meaningful for z < height - 1.
    std::vector<uint8_t> wallEast, wallNorth;
    Cell spawn;
    Cell goal;
    int goalDistance = 0;  // cells stepped from the spawn to the goal
    int attempt = 0;       // which candidate of the level was kept

    bool open(Cell a, Cell b) const;  // neighbours with no wall between them
};

// The maze of a level (1..kLevelCount; other numbers are clamped into that range).
MazeLayout generateLayout(int level);

// The level's template: root "laberinto<N>" at the origin holding "Spawn", "Floor", "Walls"
// (tagged "laberinto", merged into long runs) and the goal "Star" (tagged "star", a trigger,
// its first child the viewpoint "GoalView" above and behind it).
engine::TemplateNode buildLevelTemplate(int level);
engine::TemplateNode buildTemplate(const MazeLayout& layout, int level);

// The whole file as it is committed, header comment included; the second form for a layout and
// template already built from generateLayout(level) and buildTemplate(layout, level).
std::string levelText(int level);
std::string levelText(const MazeLayout& layout, const engine::TemplateNode& root, int level);
std::string levelFileName(int level);  // "laberinto12.txt"

}  // namespace mazegen
