// Planning geometry: world placement of template nodes, which boxes stop the ball, and the
// paths found around them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/maze/level_plan.hpp"
#include "game/maze/occupancy_grid.hpp"
#include "game/maze/path_search.hpp"
#include "game/maze/template_placement.hpp"

namespace {

using engine::TemplateNode;
using engine::Vec2;
using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

TemplateNode boxNode(std::string name, Vec3 center, Vec3 size, bool trigger = false) {
    TemplateNode n;
    n.name = std::move(name);
    n.position = center;
    n.box = engine::TemplateBox{{0, 0, 0}, size, trigger};
    return n;
}

// A wall 1.5 m high and 0.5 m thick on the floor, from (x0, z0) to (x1, z1) along x or z.
TemplateNode wall(float x0, float z0, float x1, float z1) {
    const float t = 0.5f;
    Vec3 center{(x0 + x1) / 2, 0.75f, (z0 + z1) / 2};
    Vec3 size{std::max(std::fabs(x1 - x0), t), 1.5f, std::max(std::fabs(z1 - z0), t)};
    TemplateNode n = boxNode("Wall", center, size);
    n.tag = "laberinto";
    return n;
}

// A closed room x, z in [-10, 10] with a floor, the spawn and the goal.
TemplateNode room(Vec2 spawn, Vec2 goal) {
    TemplateNode root;
    root.name = "room";
    TemplateNode s;
    s.name = "Spawn";
    s.position = {spawn.x, 0.5f, spawn.y};
    root.children.push_back(s);
    root.children.push_back(boxNode("Floor", {0, -0.25f, 0}, {21, 0.5f, 21}));
    root.children.push_back(wall(-10, -10, 10, -10));
    root.children.push_back(wall(-10, 10, 10, 10));
    root.children.push_back(wall(-10, -10, -10, 10));
    root.children.push_back(wall(10, -10, 10, 10));
    TemplateNode star = boxNode("Star", {goal.x, 0.75f, goal.y}, {1.5f, 1.5f, 1.5f}, true);
    star.tag = "star";
    root.children.push_back(star);
    return root;
}

// Every point along the path keeps the ball clear of every wall box (checked on a fine grid
// with no safety margin).
void expectClear(const TemplateNode& root, const game::Path& path) {
    auto nodes = game::placeTemplate(root);
    auto walls = game::obstacleBoxes(nodes, 0, 0.5f);
    game::GridOptions fine;
    fine.resolution = 0.05f;
    fine.margin = 0;
    auto grid = game::OccupancyGrid::build(walls, path.waypoints, fine);
    ASSERT_TRUE(grid.ok()) << grid.error();
    for (std::size_t i = 1; i < path.waypoints.size(); ++i) {
        Vec2 a = path.waypoints[i - 1], b = path.waypoints[i];
        for (int s = 0; s <= 100; ++s) {
            float t = s / 100.0f;
            Vec2 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            ASSERT_FALSE(grid.value().blockedAt(p)) << "at " << p.x << ", " << p.y;
        }
    }
}

TEST(MazeGrid, PlacesNodesByComposingTransformsDownTheTree) {
    TemplateNode root;
    root.name = "root";
    root.position = {10, 0, 0};
    root.rotation = engine::Quat::fromAxisAngle({0, 1, 0}, kPi / 2);  // +x turns to -z
    root.scale = {2, 2, 2};
    TemplateNode a = boxNode("A", {1, 0, 0}, {1, 1, 1});
    a.box->center = {0, 0, 0.5f};
    TemplateNode b;
    b.name = "B";
    b.tag = "x";
    b.position = {0, 1, 0};
    a.children.push_back(b);
    TemplateNode c;
    c.name = "C";
    c.tag = "x";
    root.children = {a, c};

    auto nodes = game::placeTemplate(root);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[1].node->name, "A");
    EXPECT_EQ(nodes[2].node->name, "B");  // pre-order: A's subtree before C
    EXPECT_EQ(nodes[2].parent, 1);
    EXPECT_EQ(nodes[2].depth, 2);

    auto near = [](Vec3 got, Vec3 want) {
        EXPECT_NEAR(got.x, want.x, 1e-4);
        EXPECT_NEAR(got.y, want.y, 1e-4);
        EXPECT_NEAR(got.z, want.z, 1e-4);
    };
    near(nodes[1].position, {10, 0, -2});
    near(nodes[2].position, {10, 2, -2});
    ASSERT_TRUE(nodes[1].box);
    near(nodes[1].box->center, {11, 0, -2});  // local +z turned to +x, scaled by 2
    near(nodes[1].box->halfSize, {1, 1, 1});
    near(nodes[1].box->min, {10, -1, -3});
    near(nodes[1].box->max, {12, 1, -1});

    EXPECT_EQ(game::findByTag(nodes, "x")->node->name, "B");
    EXPECT_EQ(game::findByName(nodes, "C")->node->name, "C");
    EXPECT_EQ(game::findChild(nodes, 0, "B"), nullptr);  // a grandchild, not a child
    EXPECT_EQ(game::findChild(nodes, 0, "C")->node->name, "C");
    EXPECT_EQ(game::findByName(nodes, "D"), nullptr);
}

TEST(MazeGrid, OnlyBoxesTheBallCanHitAreObstacles) {
    TemplateNode root;
    root.name = "root";
    root.children.push_back(boxNode("Floor", {0, -0.5f, 0}, {40, 1, 40}));
    root.children.push_back(boxNode("Wall", {3, 0.75f, 0}, {0.5f, 1.5f, 4}));
    root.children.push_back(boxNode("Goal", {-3, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, true));
    root.children.push_back(boxNode("Sign", {0, 2.5f, 0}, {2, 1, 2}));          // overhead
    root.children.push_back(boxNode("Rug", {0, -0.0005f, 5}, {2, 0.001f, 2}));  // flush
    auto nodes = game::placeTemplate(root);
    EXPECT_FLOAT_EQ(game::findFloorTop(nodes), 0);
    auto walls = game::obstacleBoxes(nodes, 0, 0.5f);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_FLOAT_EQ(walls[0].center.x, 3);
}

TEST(MazeGrid, TurnedWallBlocksItsOwnFootprintNotItsBounds) {
    TemplateNode root;
    root.name = "root";
    TemplateNode w = boxNode("Wall", {0, 0.75f, 0}, {10, 1.5f, 0.5f});
    w.rotation = engine::Quat::fromAxisAngle({0, 1, 0}, kPi / 4);  // along z = -x
    root.children.push_back(w);
    auto nodes = game::placeTemplate(root);
    auto walls = game::obstacleBoxes(nodes, 0, 0.5f);
    auto grid = game::OccupancyGrid::build(walls, {}, game::GridOptions{});
    ASSERT_TRUE(grid.ok()) << grid.error();
    EXPECT_TRUE(grid.value().blockedAt({0, 0}));
    EXPECT_TRUE(grid.value().blockedAt({2.5f, -2.5f}));
    EXPECT_FALSE(grid.value().blockedAt({2.5f, 2.5f}));  // inside the bounds, far from the wall
    EXPECT_FALSE(grid.value().blockedAt({-2.5f, -2.5f}));
}

TEST(MazeGrid, PathFindsTheGapAndKeepsTheBallOffTheWalls) {
    TemplateNode root = room({-5, -5}, {-5, 5});
    root.children.push_back(wall(-10, 0, 3, 0));  // gap from x = 3 to x = 6
    root.children.push_back(wall(6, 0, 10, 0));
    auto plan = game::planLevel(root);
    ASSERT_TRUE(plan.ok()) << plan.error();
    const auto& w = plan.value().path.waypoints;
    ASSERT_GE(w.size(), 3u);
    EXPECT_FLOAT_EQ(w.front().x, -5);
    EXPECT_FLOAT_EQ(w.front().y, -5);
    EXPECT_FLOAT_EQ(w.back().x, -5);
    EXPECT_FLOAT_EQ(w.back().y, 5);
    // No way can be shorter than through the gap's edge, 0.55 m clear of the wall's end.
    const float shortest = 2 * std::hypot(3.55f + 5, 5.0f);
    EXPECT_GT(plan.value().path.length, shortest);
    EXPECT_LT(plan.value().path.length, shortest * 1.2f);  // through the gap, without wandering
    EXPECT_FLOAT_EQ(plan.value().path.length, game::pathLength(w));
    expectClear(root, plan.value().path);
}

TEST(MazeGrid, PathRunsDownTheMiddleOfACorridor) {
    // A corridor 3 m wide between walls centred on z = 0 and z = 3; start and goal close to the
    // lower wall. The way between them should still take the middle.
    TemplateNode root = room({-8, 0.9f}, {8, 0.9f});
    root.children.push_back(wall(-10, 0, 10, 0));
    root.children.push_back(wall(-10, 3, 10, 3));
    auto plan = game::planLevel(root);
    ASSERT_TRUE(plan.ok()) << plan.error();
    const auto& w = plan.value().path.waypoints;
    ASSERT_GE(w.size(), 3u);
    for (std::size_t i = 1; i + 1 < w.size(); ++i) EXPECT_NEAR(w[i].y, 1.5f, 0.3f) << i;
    expectClear(root, plan.value().path);
}

TEST(MazeGrid, ReportsWhyThereIsNoPath) {
    {
        TemplateNode root = room({-5, -5}, {-5, 5});
        root.children.push_back(wall(-10, 0, 10, 0));
        auto plan = game::planLevel(root);
        EXPECT_FALSE(plan.ok());
        EXPECT_NE(plan.error().find("no way"), std::string::npos) << plan.error();
    }
    {
        TemplateNode root = room({0, 0}, {-5, 5});
        root.children.push_back(boxNode("Block", {0, 0.75f, 0}, {6, 1.5f, 6}));
        auto plan = game::planLevel(root);
        EXPECT_FALSE(plan.ok());
        EXPECT_NE(plan.error().find("start is inside a wall"), std::string::npos) << plan.error();
    }
    {
        TemplateNode root = room({0, 0}, {5, 5});
        root.children.erase(root.children.begin());  // the spawn
        EXPECT_NE(game::planLevel(root).error().find("Spawn"), std::string::npos);
        root = room({0, 0}, {5, 5});
        root.children.back().tag.clear();
        EXPECT_NE(game::planLevel(root).error().find("star"), std::string::npos);
    }
}

TEST(MazeGrid, StartTouchingAWallIsMovedOffIt) {
    TemplateNode root = room({-9.4f, -5}, {5, 5});  // 0.35 m from the west wall's face
    auto plan = game::planLevel(root);
    ASSERT_TRUE(plan.ok()) << plan.error();
    EXPECT_FLOAT_EQ(plan.value().path.waypoints.front().x, -9.4f);  // the path still starts there
}

TEST(MazeGrid, NarrowPassageIsFoundAtAFinerResolution) {
    // A gap 1.25 m wide leaves 0.15 m of room for the ball's centre (radius and margin 0.55 m
    // on each side): too little for half-metre cells, enough for quarter-metre ones.
    TemplateNode root = room({0.725f, -5}, {0.725f, 5});
    root.children.push_back(wall(-10, 0, 0.1f, 0));
    root.children.push_back(wall(1.35f, 0, 10, 0));
    auto nodes = game::placeTemplate(root);
    auto walls = game::obstacleBoxes(nodes, 0, 0.5f);
    Vec2 ends[2] = {{0.725f, -5}, {0.725f, 5}};
    auto coarse = game::OccupancyGrid::build(walls, ends, game::GridOptions{});
    ASSERT_TRUE(coarse.ok());
    EXPECT_FALSE(game::findPath(coarse.value(), ends[0], ends[1]).ok());

    auto plan = game::planLevel(root);
    ASSERT_TRUE(plan.ok()) << plan.error();
    expectClear(root, plan.value().path);
}

TEST(MazeGrid, RefusesAWorldTooLargeForTheCellBudget) {
    std::vector<game::WorldBox> none;
    Vec2 far[2] = {{-1e5f, -1e5f}, {1e5f, 1e5f}};
    auto grid = game::OccupancyGrid::build(none, far, game::GridOptions{});
    EXPECT_FALSE(grid.ok());
    EXPECT_NE(grid.error().find("too large"), std::string::npos) << grid.error();
}

}  // namespace
