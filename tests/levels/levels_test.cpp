// The committed level templates: each one is what the generator writes today, holds what the
// level scene looks for, and can be finished by the ball; and the levels get harder.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "game/maze/level_plan.hpp"
#include "game/maze/occupancy_grid.hpp"
#include "game/maze/template_placement.hpp"
#include "tools/mazegen/maze_generator.hpp"

namespace {

// The templates are read from the source tree, so the tests judge the files as committed.
const std::filesystem::path kLevelsDir =
    std::filesystem::path(MAZE_SOURCE_ASSETS) / "resources" / "Prefabs" / "Niveles";

// A file that cannot be opened gives an empty string, which callers must treat as missing. Binary
// mode keeps line endings as they are, as the comparison with the generator's text is byte for
// byte.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parameter is the level number, counted from 1.
class CommittedLevel : public ::testing::TestWithParam<int> {};

// This works only while levelText gives the same text for the same level on every call. Any change
// to the generator that alters its output needs the level files written again in the same change.
TEST_P(CommittedLevel, IsWhatTheGeneratorWrites) {
    const int level = GetParam();
    const std::string text = readFile(kLevelsDir / mazegen::levelFileName(level));
    ASSERT_FALSE(text.empty()) << "missing " << mazegen::levelFileName(level);
    EXPECT_LT(text.size(), 100u * 1024);
    // The texts are compared inside EXPECT_TRUE so that a failure prints the advice below and not
    // two whole level files.
    EXPECT_TRUE(text == mazegen::levelText(level))
        << mazegen::levelFileName(level)
        << " differs from the generator's output; regenerate it with maze-gen --out "
           "assets/resources/Prefabs/Niveles --level "
        << level;
}

TEST_P(CommittedLevel, HoldsWhatTheLevelSceneNeedsAndCanBeFinished) {
    const int level = GetParam();
    auto parsed = engine::parseTemplate(readFile(kLevelsDir / mazegen::levelFileName(level)));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const engine::TemplateNode& root = parsed.value();
    EXPECT_EQ(root.name, "laberinto" + std::to_string(level));
    EXPECT_EQ(root.position, (engine::Vec3{0, 0, 0}));

    auto nodes = game::placeTemplate(root);
    const game::WorldNode* spawn = game::findChild(nodes, 0, "Spawn");
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->position.y, 0.5f);  // the ball resting on the floor

    int stars = 0, walls = 0;
    for (const game::WorldNode& n : nodes) {
        if (n.node->tag == "star") {
            ++stars;
            ASSERT_TRUE(n.box);
            EXPECT_TRUE(n.box->isTrigger);
            ASSERT_FALSE(n.node->children.empty());  // the goal viewpoint
            // placeTemplate lists a node's first child directly after the node, so the viewpoint
            // of a star at index 7 is at index 8. The index comes from the address of n, which is
            // why the loop must take nodes by reference. The check that children is not empty
            // guarantees that a next entry exists, and the pointer comparison below confirms the
            // order.
            const game::WorldNode& view = nodes[&n - nodes.data() + 1];
            EXPECT_EQ(view.node, &n.node->children[0]);
            EXPECT_GT(view.position.y, n.position.y + 3);  // above the goal and its walls
        }
        if (n.node->tag == "laberinto") {
            ++walls;
            ASSERT_TRUE(n.box);
            EXPECT_FALSE(n.box->isTrigger);
            EXPECT_EQ(n.node->look, engine::TemplateLook::Wall);
        }
    }
    EXPECT_EQ(stars, 1);
    // Everything the ball can bump into is a wall that knocks.
    const float floorTop = game::findFloorTop(nodes);
    EXPECT_FLOAT_EQ(floorTop, 0);
    // obstacleBoxes picks solid boxes by their shape and height, while walls counts tags. A solid
    // box without the laberinto tag would make the first number larger, and a wall the ball cannot
    // touch would make it smaller.
    EXPECT_EQ(static_cast<int>(game::obstacleBoxes(nodes, floorTop, 0.5f).size()), walls);
    EXPECT_GE(walls, 4);

    auto plan = game::planLevel(root);
    ASSERT_TRUE(plan.ok()) << plan.error();
    // Neither end had to be moved off a wall.
    auto obstacles = game::obstacleBoxes(nodes, floorTop, 0.5f);
    // The grid is built again from the level's own obstacles with the default options, so the
    // plan's two ends are checked against the walls and not against the planner's word.
    auto grid = game::OccupancyGrid::build(obstacles, {}, game::GridOptions{});
    ASSERT_TRUE(grid.ok()) << grid.error();
    EXPECT_FALSE(grid.value().blockedAt({plan.value().spawn.x, plan.value().spawn.z}));
    EXPECT_FALSE(grid.value().blockedAt({plan.value().goal.x, plan.value().goal.z}));
}

// Range leaves out its upper end, hence the + 1 to reach the last level.
INSTANTIATE_TEST_SUITE_P(AllLevels, CommittedLevel, ::testing::Range(1, mazegen::kLevelCount + 1));

TEST(Levels, FolderHoldsExactlyTheNumberedLevels) {
    const std::regex name("laberinto([1-9][0-9]*)\\.txt");
    std::set<int> found;
    for (const auto& entry : std::filesystem::directory_iterator(kLevelsDir)) {
        std::smatch m;
        // The match results point into this string, so it has to be a named variable that outlives
        // the use of m[1].
        const std::string file = entry.path().filename().string();
        ASSERT_TRUE(std::regex_match(file, m, name)) << "unexpected file " << file;
        found.insert(std::stoi(m[1]));
    }
    // The pattern allows no leading zero, so each file name stands for a different number. A count
    // of N different numbers with smallest 1 and largest N leaves no room for a gap.
    ASSERT_EQ(found.size(), static_cast<std::size_t>(mazegen::kLevelCount));
    EXPECT_EQ(*found.begin(), 1);
    EXPECT_EQ(*found.rbegin(), mazegen::kLevelCount);
}

// A breadth-first walk from the spawn gives the shortest distance to every cell, which checks the
// generator's goal and goalDistance independently.
TEST(Levels, GeneratorGrowsPerfectMazesWithTheGoalFarthestAway) {
    for (int level : {1, 2, 50, 104, 105}) {
        SCOPED_TRACE(level);
        const mazegen::MazeLayout m = mazegen::generateLayout(level);
        const int w = m.width, h = m.height;
        // Cells are stored row by row at z * w + x, and -1 marks a cell not reached yet.
        std::vector<int> dist(w * h, -1);
        std::deque<mazegen::Cell> queue{m.spawn};
        dist[m.spawn.z * w + m.spawn.x] = 0;
        int passages = 0;
        while (!queue.empty()) {
            mazegen::Cell c = queue.front();
            queue.pop_front();
            const mazegen::Cell around[4] = {
                {c.x + 1, c.z}, {c.x - 1, c.z}, {c.x, c.z + 1}, {c.x, c.z - 1}};
            for (const mazegen::Cell& o : around) {
                // The bounds are tested first, so open is never asked about a cell outside the
                // maze.
                if (o.x < 0 || o.z < 0 || o.x >= w || o.z >= h || !m.open(c, o)) continue;
                // Every passage is counted before the visited check and therefore once from each
                // side. A 3 by 3 maze has 9 cells and 8 passages, so the count reaches 16 and is
                // halved below.
                ++passages;
                if (dist[o.z * w + o.x] < 0) {
                    dist[o.z * w + o.x] = dist[c.z * w + c.x] + 1;
                    queue.push_back(o);
                }
            }
        }
        // Connected with one passage fewer than cells: a tree, so one way between any two cells.
        EXPECT_EQ(std::count(dist.begin(), dist.end(), -1), 0);
        EXPECT_EQ(passages / 2, w * h - 1);
        EXPECT_EQ(dist[m.goal.z * w + m.goal.x], m.goalDistance);
        EXPECT_EQ(*std::max_element(dist.begin(), dist.end()), m.goalDistance);
    }
}

TEST(Levels, GetHarderWithinTheAutopilotBudget) {
    // Indexed by level number; entry 0 stays unused.
    std::vector<float> length(mazegen::kLevelCount + 1);
    float total = 0;
    int lastSize = 0;
    for (int level = 1; level <= mazegen::kLevelCount; ++level) {
        mazegen::MazeLayout layout = mazegen::generateLayout(level);
        // Neighbouring levels may share a width, but it must never shrink.
        EXPECT_GE(layout.width, lastSize) << level;
        lastSize = layout.width;
        // The plan is made from a freshly built template, not from the committed file; the
        // comparison in CommittedLevel ties the two together.
        auto plan = game::planLevel(mazegen::buildTemplate(layout, level));
        ASSERT_TRUE(plan.ok()) << level << ": " << plan.error();
        length[level] = plan.value().path.length;
        total += plan.value().path.length;
    }
    EXPECT_EQ(mazegen::generateLayout(1).width, 3);
    EXPECT_EQ(mazegen::generateLayout(mazegen::kLevelCount).width, 16);
    EXPECT_GT(length[mazegen::kLevelCount], 5 * length[1]);
    // The trend rises: each block of 15 levels is longer on average than the block before.
    float previous = 0;
    for (int first = 1; first <= mazegen::kLevelCount; first += 15) {
        float sum = 0;
        // The block reads entries up to first + 14, so the number of levels has to be a multiple
        // of 15.
        for (int level = first; level < first + 15; ++level) sum += length[level];
        EXPECT_GT(sum / 15, previous) << "levels " << first << " to " << first + 14;
        previous = sum / 15;
    }
    // The autopilot rolls through every level in one run.
    EXPECT_LE(total, 10000.0f);
    EXPECT_LE(length[mazegen::kLevelCount], 450.0f);
}

}  // namespace
