#pragma once
// A small stand-in for a maze level: a floor, a wall, the ball, the goal star, a camera looking
// down at them from behind as the game's does, and an overlay with a button and texts. The
// positions are fixed so a test can work out by hand where each thing must appear.

#include <string>

#include "engine/core/math.hpp"
#include "engine/render/render.hpp"

namespace engine {
class Runtime;
class GameObject;
}  // namespace engine

namespace desktop_test {

struct TestScene {
    static constexpr float kWidth = 540, kHeight = 960;
    static constexpr float kFieldOfView = 60;
    static constexpr float kPitch = 55;
    static inline const engine::Vec3 kCamera{0, 9, -6};
    static inline const engine::Vec3 kBall{-1.2f, 0.5f, 1.0f};
    static inline const engine::Vec3 kStar{2.0f, 0.8f, 3.5f};
    static inline const engine::Vec3 kWallCenter{0.5f, 0.75f, 6.0f};
    static inline const engine::Color kBallColor{0.86f, 0.18f, 0.22f, 1};
    static inline const engine::Color kStarColor{1.0f, 0.84f, 0.1f, 1};
    static inline const engine::Color kFloorColor{0.42f, 0.55f, 0.36f, 1};
    static inline const engine::Color kWallColor{0.83f, 0.72f, 0.55f, 1};
    static inline const engine::Color kButtonColor{0.96f, 0.62f, 0.12f, 1};
    static inline const engine::Vec2 kButtonCenter{270, 860};
    static inline const engine::Vec2 kButtonSize{300, 100};
    static inline const engine::Vec2 kTitleCenter{270, 70};
    static inline const engine::Vec2 kTitleSize{520, 90};
    static inline const std::string kTitle = "¡Año señor, qué día!";

    // Builds the scene into the runtime's world (register it as a scene or call it directly).
    static void build(engine::Runtime& rt);

    // Where a world point appears on a kWidth x kHeight screen, worked out by hand from the
    // camera above (no renderer code involved).
    static engine::Vec2 project(const engine::Vec3& world);
};

}  // namespace desktop_test
