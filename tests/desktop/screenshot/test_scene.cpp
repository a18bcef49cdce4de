/*
 * Fills a world with a lit, fixed scene and computes separately which pixel a world point should
 * land on. Both halves read the same camera constants, so changing one moves the picture and the
 * expected pixels together. The projection handles pitch only: a yaw or roll added to the camera
 * must be added there too.
 */
#include "tests/desktop/screenshot/test_scene.hpp"

#include <cmath>

#include "engine/overlay/builder.hpp"
#include "engine/runtime/runtime.hpp"

namespace desktop_test {

namespace ov = engine::overlay;

void TestScene::build(engine::Runtime& rt) {
    auto& w = rt.world();
    w.createObject("Light")->addComponent<engine::DirectionalLight>();

    engine::GameObject* camera = w.createObject("Camera");
    camera->setPosition(kCamera);
    camera->setRotation(engine::Quat::fromEulerDegrees(kPitch, 0, 0));
    camera->addComponent<engine::Camera>()->fieldOfView = kFieldOfView;

    auto box = [&](const char* name, engine::Vec3 at, engine::Vec3 size, engine::Color color,
                   const char* material) {
        engine::GameObject* o = w.createObject(name);
        o->setPosition(at);
        auto* r = o->addComponent<engine::MeshRenderer>();
        r->size = size;
        r->color = color;
        r->material = material;
        r->isStatic = true;
        return o;
    };
    // Centred at -0.25 and 0.5 thick, the floor has its top at y = 0, where the 1.5 tall wall
    // centred at 0.75 stands.
    box("Floor", {0, -0.25f, 4}, {14, 0.5f, 24}, kFloorColor, "floor");
    box("Wall", kWallCenter, {6, 1.5f, 0.5f}, kWallColor, "wall");

    engine::GameObject* ball = w.createObject("Ball");
    ball->setPosition(kBall);
    auto* look = ball->addComponent<engine::MeshRenderer>();
    look->shape = engine::MeshShape::Sphere;
    look->material = "ball";
    look->color = kBallColor;

    engine::GameObject* star = w.createObject("Star");
    star->setPosition(kStar);
    auto* goal = star->addComponent<engine::MeshRenderer>();
    goal->shape = engine::MeshShape::Star;
    goal->material = "goal";
    goal->size = {1.2f, 1.2f, 1.2f};
    goal->color = kStarColor;

    // No fitScreen here: the resize test expects the button to keep its pixel position.
    engine::GameObject* canvas = ov::canvas(w, {.name = "Canvas"});
    ov::text({.parent = canvas,
              .name = "Title",
              .place = {.center = kTitleCenter, .size = kTitleSize},
              .text = kTitle,
              .fontSize = 44});
    ov::button({.parent = canvas,
                .name = "Play",
                .place = {.center = kButtonCenter, .size = kButtonSize},
                .color = kButtonColor,
                .text = "Jugar",
                .fontSize = 44});
}

engine::Vec2 TestScene::project(const engine::Vec3& p) {
    const float pitch = kPitch * 3.14159265f / 180;
    // The camera's axes: right +x, forward tipped down by the pitch, up perpendicular to both.
    engine::Vec3 d = p - kCamera;
    float x = d.x;
    float y = d.y * std::cos(pitch) + d.z * std::sin(pitch);
    // Depth along the view; it must be positive, since zero divides by zero below and a point
    // behind would come out mirrored.
    float z = -d.y * std::sin(pitch) + d.z * std::cos(pitch);
    // Pixels per unit of x / z: 480 / tan(30°), about 831.
    float k = (kHeight / 2) / std::tan(kFieldOfView * 3.14159265f / 360);
    // Screen y grows downwards, hence the minus. kBall has depth 10.98 and lands near (179, 415).
    return {kWidth / 2 + x / z * k, kHeight / 2 - y / z * k};
}

}  // namespace desktop_test
