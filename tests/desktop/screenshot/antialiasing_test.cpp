// Antialiasing as the renderer chooses it for the driver: multisampling, or on a software
// rasteriser the smoothed outlines of the faces, and nothing when none is asked for. A wall
// turned across a top-down view shows it: smoothed, its long edges fade into the floor over
// pixels of mixed colour; unsmoothed, each pixel is the wall's or the floor's.

#include "engine/core/game_object.hpp"
#include "engine/runtime/runtime.hpp"
#include "tests/desktop/screenshot/screenshot_fixture.hpp"

namespace desktop_test {
namespace {

const engine::Color kFloor{0.2f, 0.45f, 0.25f, 1};
const engine::Color kWall{0.95f, 0.85f, 0.6f, 1};

void buildTurnedWall(engine::Runtime& rt) {
    auto& w = rt.world();
    w.createObject("Light")->addComponent<engine::DirectionalLight>();
    engine::GameObject* camera = w.createObject("Camera");
    camera->setPosition({0, 12, 0});
    camera->setRotation(engine::Quat::fromEulerDegrees(90, 0, 0));
    camera->addComponent<engine::Camera>();
    auto box = [&](const char* name, float y, engine::Vec3 size, engine::Color color,
                   const char* material, float turn) {
        engine::GameObject* o = w.createObject(name);
        o->setPosition({0, y, 0});
        o->setRotation(engine::Quat::fromEulerDegrees(0, turn, 0));
        auto* r = o->addComponent<engine::MeshRenderer>();
        r->size = size;
        r->color = color;
        r->material = material;
        r->isStatic = true;
    };
    box("Floor", -0.25f, {40, 0.5f, 40}, kFloor, "floor", 0);
    box("Wall", 0.5f, {8, 1, 1.5f}, kWall, "wall", 27);
}

// How far a pixel's colour lies from the floor's toward the wall's top (0 floor, 1 wall).
float wallness(const std::uint8_t* px, const std::uint8_t* floor, const std::uint8_t* wall) {
    float along = 0, length = 0;
    for (int c = 0; c < 3; ++c) {
        float d = float(wall[c]) - float(floor[c]);
        along += (float(px[c]) - float(floor[c])) * d;
        length += d * d;
    }
    return along / length;
}

struct EdgePixels {
    int boundary = 0;  // wall pixels next to a floor pixel
    int mixed = 0;     // pixels between the two colours
};

// Around the middle of the picture, where the wall lies over the floor.
EdgePixels edgePixels(const gl::Bitmap& shot) {
    const std::uint8_t* floor = shot.at(20, shot.height / 2);
    const std::uint8_t* wall = shot.at(shot.width / 2, shot.height / 2);
    EdgePixels e;
    for (int y = shot.height / 4; y < shot.height * 3 / 4; ++y)
        for (int x = 40; x < shot.width - 40; ++x) {
            float t = wallness(shot.at(x, y), floor, wall);
            if (t > 0.15f && t < 0.85f) ++e.mixed;
            if (t >= 0.85f && (wallness(shot.at(x - 1, y), floor, wall) <= 0.15f ||
                               wallness(shot.at(x, y - 1), floor, wall) <= 0.15f))
                ++e.boundary;
        }
    return e;
}

TEST_F(Screenshot, EdgesAreSmoothedTheWayTheDriverAffords) {
    struct Case {
        const char* name;
        int multisample;
        bool multisampleInSoftware;
        gl::Antialiasing method;
        bool smooth;
    } cases[] = {
        {"none", 0, false, gl::Antialiasing::None, false},
        {"outlines", 4, false, gl::Antialiasing::Edges, true},
        {"multisampled", 4, true, gl::Antialiasing::Multisample, true},
    };
    EdgePixels unsmoothed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop::DesktopOptions o = options();
        o.multisample = c.multisample;
        o.multisampleInSoftware = c.multisampleInSoftware;
        open(buildTurnedWall, o);
        ASSERT_TRUE(platform_);
        const std::string renderer = platform_->rendererName();
        if (!gl::softwareRasterizer(renderer) && c.method == gl::Antialiasing::Edges) {
            EXPECT_EQ(platform_->antialiasing().method, gl::Antialiasing::Multisample);
        } else {
            EXPECT_EQ(platform_->antialiasing().method, c.method) << renderer;
        }
        gl::Bitmap shot = frames(3, c.name);
        const gl::FrameStats& stats = platform_->lastFrameStats();
        EXPECT_EQ(stats.samples, c.method == gl::Antialiasing::Multisample ? 4 : 1);
        EXPECT_EQ(stats.smoothedEdges > 0, c.method == gl::Antialiasing::Edges);

        EdgePixels e = edgePixels(shot);
        if (!c.smooth) {
            unsmoothed = e;
            // Only the corners' pixels may fall between the two colours.
            EXPECT_GT(e.boundary, 100);
            EXPECT_LT(e.mixed, e.boundary / 10);
        } else {
            // Most of the staircase along the long edges blends.
            EXPECT_GT(e.mixed, unsmoothed.boundary / 2)
                << e.mixed << " mixed against " << unsmoothed.boundary << " boundary pixels";
        }
        TearDown();
    }
}

}  // namespace
}  // namespace desktop_test
