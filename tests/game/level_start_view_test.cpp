// What the first look at every level shows: the ball in the picture, clear of the bars and the
// joystick and of every wall between it and the camera, and the arrow that points the way.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/goal_pointer.hpp"
#include "game/maze/player_interaction.hpp"
#include "tests/support/harness.hpp"

namespace {

using engine::Vec3;

struct Screen {
    float width, height;
};

// Where `p` lands on the screen through `camera` (pixels, origin top left); z <= 0 behind it.
Vec3 project(const engine::GameObject& cam, const engine::Camera& camera, Screen s, Vec3 p) {
    Vec3 d = p - cam.position();
    const engine::Quat& r = cam.rotation();
    float x = d.dot(r.rotate({1, 0, 0})), y = d.dot(r.rotate({0, 1, 0})),
          z = d.dot(r.rotate({0, 0, 1}));
    float fov = camera.verticalFieldOfView(s.width / s.height) * 3.14159265f / 180;
    float k = (s.height / 2) / std::tan(fov / 2);
    return {s.width / 2 + x / z * k, s.height / 2 - y / z * k, z};
}

// Whether the segment from `a` to `b` passes through the box (world, axis-aligned walls).
bool crosses(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi) {
    float t0 = 0, t1 = 1;
    const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        float d = to[i] - from[i];
        if (std::abs(d) < 1e-6f) {
            if (from[i] < l[i] || from[i] > h[i]) return false;
            continue;
        }
        float u = (l[i] - from[i]) / d, v = (h[i] - from[i]) / d;
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

TEST(LevelStartView, EveryLevelStartsWithTheBallInSightAndTheWayPointedOut) {
    testing_support::GameHarness h;
    h.boot();
    h.step(2);
    // Portrait and landscape screens: the top bar (96 canvas units) over the maze, and the
    // joystick under the ball (portrait) or in the bottom left corner (landscape).
    const Screen screens[] = {{540, 960}, {360, 640}, {960, 540}, {1920, 1080}};
    for (int level = 1; level <= game::PlayerInteraction::kLastLevel; ++level) {
        h.setSetting(game::keys::clevel, level);
        h.rt().loadScene(game::scenes::Game);
        h.step(3);
        auto* player = h.world().findComponent<game::PlayerInteraction>();
        ASSERT_TRUE(player && player->laberinto()) << level;
        engine::GameObject& cam = *player->cam.get();
        const engine::Camera& camera = *player->cameraNormal.get();
        const Vec3 ball = player->gameObject().position();

        for (const Screen& s : screens) {
            const float unit = std::min(s.width / 540, s.height / 960);
            const Vec3 p = project(cam, camera, s, ball);
            const bool portrait = s.height > s.width;
            const float bottom = portrait ? s.height - (190 + 115) * unit : s.height;
            EXPECT_GT(p.z, 0) << level;
            EXPECT_TRUE(p.x > 40 * unit && p.x < s.width - 40 * unit && p.y > 96 * unit + 20 &&
                        p.y < bottom - 20)
                << "level " << level << " at " << s.width << "x" << s.height << ": the ball at "
                << p.x << "," << p.y;
        }
        // No wall between the camera and the top of the ball.
        for (auto* box : h.world().findComponents<engine::BoxCollider>()) {
            const engine::GameObject& wall = box->gameObject();
            if (!wall.compareTag("laberinto")) continue;
            Vec3 c = wall.position() + box->center, half = box->size * 0.5f;
            EXPECT_FALSE(crosses(cam.position(), ball + Vec3{0, 0.45f, 0}, c - half, c + half))
                << "level " << level << ": a wall at " << c.x << "," << c.z << " hides the ball";
        }
        auto* pointer = h.world().findComponent<game::GoalPointer>();
        ASSERT_NE(pointer, nullptr);
        EXPECT_TRUE(pointer->direction().has_value()) << level;
        EXPECT_TRUE(pointer->gameObject().activeSelf()) << level;
    }
}

}  // namespace
