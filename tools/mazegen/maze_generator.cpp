#include "tools/mazegen/maze_generator.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace mazegen {
namespace {

// splitmix64: tiny, fast, and the same numbers everywhere.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. bound - 1 (bound > 0); the multiply-shift keeps it unbiased enough and portable.
    uint32_t below(uint32_t bound) {
        return static_cast<uint32_t>(((next() >> 32) * uint64_t(bound)) >> 32);
    }

  private:
    uint64_t state_;
};

int clampLevel(int level) {
    return std::clamp(level, 1, kLevelCount);
}

// How a level's maze is grown.
struct LevelRecipe {
    int size;            // cells per side
    int newestPermille;  // growing tree: how often the newest open cell grows (long corridors)
                         // rather than a random one (many short branches)
    int targetDistance;  // cells from the spawn to the goal we aim for
};

// Difficulty grows with the level: the maze widens from 3 x 3 to 16 x 16 cells and the way to
// the goal takes an ever larger share of the cells (a fifth at first, 30% at the end). The
// share is what keeps the autopilot's run through all levels at about 8 km of rolling.
LevelRecipe recipeFor(int level) {
    const int step = level - 1;  // 0 .. 104
    LevelRecipe r;
    r.size = 3 + (13 * step + 52) / 104;
    r.newestPermille = 450 + 4 * step;
    const int cells = r.size * r.size;
    // cells * (0.2 + 0.1 * step / 104), rounded, in integers so it is the same everywhere
    r.targetDistance = std::max(4, (cells * (20 * 104 + 10 * step) + 52 * 100) / (104 * 100));
    return r;
}

MazeLayout grow(int size, int newestPermille, uint64_t seed) {
    MazeLayout m;
    m.width = m.height = size;
    const int n = size * size;
    m.wallEast.assign(n, 1);
    m.wallNorth.assign(n, 1);
    std::vector<uint8_t> visited(n, 0);
    Random rng(seed);

    std::vector<Cell> active{m.spawn};
    visited[0] = 1;
    while (!active.empty()) {
        std::size_t pick = rng.below(1000) < static_cast<uint32_t>(newestPermille)
                               ? active.size() - 1
                               : rng.below(static_cast<uint32_t>(active.size()));
        Cell c = active[pick];
        Cell options[4];
        int count = 0;
        const Cell around[4] = {{c.x + 1, c.z}, {c.x - 1, c.z}, {c.x, c.z + 1}, {c.x, c.z - 1}};
        for (const Cell& o : around) {
            if (o.x < 0 || o.z < 0 || o.x >= size || o.z >= size) continue;
            if (!visited[o.z * size + o.x]) options[count++] = o;
        }
        if (count == 0) {
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(pick));
            continue;
        }
        Cell o = options[rng.below(static_cast<uint32_t>(count))];
        if (o.x != c.x) {
            m.wallEast[c.z * size + std::min(c.x, o.x)] = 0;
        } else {
            m.wallNorth[std::min(c.z, o.z) * size + c.x] = 0;
        }
        visited[o.z * size + o.x] = 1;
        active.push_back(o);
    }

    // The goal: the cell farthest from the spawn along the maze (the first such in scan order).
    std::vector<int> dist(n, -1);
    std::deque<Cell> queue{m.spawn};
    dist[0] = 0;
    while (!queue.empty()) {
        Cell c = queue.front();
        queue.pop_front();
        const Cell around[4] = {{c.x + 1, c.z}, {c.x - 1, c.z}, {c.x, c.z + 1}, {c.x, c.z - 1}};
        for (const Cell& o : around) {
            if (o.x < 0 || o.z < 0 || o.x >= size || o.z >= size) continue;
            if (dist[o.z * size + o.x] >= 0 || !m.open(c, o)) continue;
            dist[o.z * size + o.x] = dist[c.z * size + c.x] + 1;
            queue.push_back(o);
        }
    }
    for (int i = 0; i < n; ++i) {
        if (dist[i] > m.goalDistance) {
            m.goalDistance = dist[i];
            m.goal = {i % size, i / size};
        }
    }
    return m;
}

// A run of wall along one grid line, from post `from` to post `to` (in cell units).
struct Run {
    int line, from, to;
};

// Runs of consecutive walls along each line: present(line, i) says whether the segment between
// posts i and i + 1 of that line has a wall.
template <typename Present>
std::vector<Run> runsAlong(int lines, int segments, Present present) {
    std::vector<Run> runs;
    for (int line = 0; line < lines; ++line) {
        int i = 0;
        while (i < segments) {
            if (!present(line, i)) {
                ++i;
                continue;
            }
            int start = i;
            while (i < segments && present(line, i)) ++i;
            runs.push_back({line, start, i});
        }
    }
    return runs;
}

engine::TemplateNode wallNode(float cx, float cz, float sx, float sz) {
    engine::TemplateNode w;
    w.name = "Wall";
    w.tag = "laberinto";
    w.position = {cx, kWallHeight / 2, cz};
    w.box = engine::TemplateBox{{0, 0, 0}, {sx, kWallHeight, sz}, false};
    w.look = engine::TemplateLook::Wall;
    return w;
}

}  // namespace

bool MazeLayout::open(Cell a, Cell b) const {
    if (a.z == b.z && std::abs(a.x - b.x) == 1) return !wallEast[a.z * width + std::min(a.x, b.x)];
    if (a.x == b.x && std::abs(a.z - b.z) == 1) return !wallNorth[std::min(a.z, b.z) * width + a.x];
    return false;
}

MazeLayout generateLayout(int level) {
    level = clampLevel(level);
    const LevelRecipe recipe = recipeFor(level);
    // A few candidates per level; the one closest to the aimed distance wins (the earliest on a
    // tie), so difficulty follows the level number instead of the luck of one seed.
    constexpr int kAttempts = 24;
    MazeLayout best;
    int bestMiss = -1;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        uint64_t seed =
            Random(0x4D415A4547454E00ull ^ (uint64_t(level) << 16) ^ uint64_t(attempt)).next();
        MazeLayout m = grow(recipe.size, recipe.newestPermille, seed);
        m.attempt = attempt;
        int miss = std::abs(m.goalDistance - recipe.targetDistance);
        if (bestMiss < 0 || miss < bestMiss) {
            bestMiss = miss;
            best = std::move(m);
        }
        if (miss == 0) break;
    }
    return best;
}

engine::TemplateNode buildTemplate(const MazeLayout& m, int level) {
    const float c = kCellSize, t = kWallThickness, half = kWallThickness / 2;
    const int W = m.width, H = m.height;
    engine::TemplateNode root;
    root.name = "laberinto" + std::to_string(clampLevel(level));

    engine::TemplateNode spawn;
    spawn.name = "Spawn";
    spawn.position = {(m.spawn.x + 0.5f) * c, kSpawnHeight, (m.spawn.z + 0.5f) * c};
    root.children.push_back(spawn);

    engine::TemplateNode floor;
    floor.name = "Floor";
    floor.position = {W * c / 2, -kFloorThickness / 2, H * c / 2};
    floor.box = engine::TemplateBox{{0, 0, 0}, {W * c + t, kFloorThickness, H * c + t}, false};
    floor.look = engine::TemplateLook::Floor;
    root.children.push_back(floor);

    engine::TemplateNode walls;
    walls.name = "Walls";
    // The outer boundary: the south and north walls run the full width and cover the corners;
    // the west and east walls fit between them.
    walls.children.push_back(wallNode(W * c / 2, 0, W * c + t, t));
    walls.children.push_back(wallNode(W * c / 2, H * c, W * c + t, t));
    walls.children.push_back(wallNode(0, H * c / 2, t, H * c - t));
    walls.children.push_back(wallNode(W * c, H * c / 2, t, H * c - t));

    // Inner walls along the lines z = j (between rows j - 1 and j), as long runs in x. They cover
    // the posts they pass and stop at the face of the outer wall.
    auto northAt = [&](int line, int i) { return m.wallNorth[(line - 1) * W + i] != 0; };
    std::vector<Run> rowRuns =
        runsAlong(H - 1, W, [&](int line, int i) { return northAt(line + 1, i); });
    for (Run& r : rowRuns) r.line += 1;
    for (const Run& r : rowRuns) {
        float x0 = r.from == 0 ? half : r.from * c - half;
        float x1 = r.to == W ? W * c - half : r.to * c + half;
        walls.children.push_back(wallNode((x0 + x1) / 2, r.line * c, x1 - x0, t));
    }
    // Inner walls along the lines x = i, as long runs in z. A post already covered by a wall
    // across it (or the outer wall) is where the run stops; a free post is covered by the run.
    auto coveredAcross = [&](int lineX, int postZ) {
        if (postZ == 0 || postZ == H) return true;
        return (lineX > 0 && northAt(postZ, lineX - 1)) || (lineX < W && northAt(postZ, lineX));
    };
    std::vector<Run> columnRuns =
        runsAlong(W - 1, H, [&](int line, int j) { return m.wallEast[j * W + line] != 0; });
    for (Run& r : columnRuns) r.line += 1;
    for (const Run& r : columnRuns) {
        float z0 = coveredAcross(r.line, r.from) ? r.from * c + half : r.from * c - half;
        float z1 = coveredAcross(r.line, r.to) ? r.to * c - half : r.to * c + half;
        walls.children.push_back(wallNode(r.line * c, (z0 + z1) / 2, t, z1 - z0));
    }
    root.children.push_back(std::move(walls));

    engine::TemplateNode star;
    star.name = "Star";
    star.tag = "star";
    star.position = {(m.goal.x + 0.5f) * c, kGoalSize / 2, (m.goal.z + 0.5f) * c};
    star.box = engine::TemplateBox{{0, 0, 0}, {kGoalSize, kGoalSize, kGoalSize}, true};
    star.look = engine::TemplateLook::Goal;
    engine::TemplateNode view;
    view.name = "GoalView";
    view.position = {0, 7, -5};  // above and behind, looking down at the goal over the walls
    star.children.push_back(view);
    root.children.push_back(std::move(star));
    return root;
}

engine::TemplateNode buildLevelTemplate(int level) {
    return buildTemplate(generateLayout(level), level);
}

std::string levelFileName(int level) {
    return "laberinto" + std::to_string(clampLevel(level)) + ".txt";
}

std::string levelText(const MazeLayout& m, const engine::TemplateNode& root, int level) {
    level = clampLevel(level);
    std::string header =
        "Level " + std::to_string(level) + ": a " + std::to_string(m.width) + " x " +
        std::to_string(m.height) + " maze of " + std::to_string(int(kCellSize)) +
        " m cells; the goal is " + std::to_string(m.goalDistance) +
        " cells from the spawn.\n"
        "Written by maze-gen (tools/mazegen). Regenerate with:\n"
        "  build/bin/maze-gen --out assets/resources/Prefabs/Niveles --level " +
        std::to_string(level) +
        "\n"
        "Hand edits are kept only until the next regeneration; the level tests compare this\n"
        "file with the generator's output.";
    return writeTemplate(root, header);
}

std::string levelText(int level) {
    MazeLayout m = generateLayout(level);
    return levelText(m, buildTemplate(m, level), level);
}

}  // namespace mazegen
