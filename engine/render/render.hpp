#pragma once
// Scene-side render data: cameras and what an object looks like. Drawing itself lives in the
// platform backend, which reads these components; the headless runtime draws nothing.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// A camera looks along its object's forward (+z) axis. The backend draws with the enabled
// camera of the highest depth.
class Camera : public Cloneable<Camera> {
  public:
    float fieldOfView = 60;  // vertical, degrees
    // A screen narrower than this horizontal field of view (degrees) widens the vertical one to
    // keep it, so a portrait screen still shows a maze's width; 0: the vertical one as it is.
    float minHorizontalFieldOfView = 0;
    float nearPlane = 0.1f;
    float farPlane = 500;
    int depth = 0;
    Color background{0.1f, 0.12f, 0.18f, 1};
    // How the view leans with a tilted board, drawn only: the picture turns about the world's z
    // axis (roll, the +x side going down for a positive angle) and x axis (pitch, the far side
    // going down), around the point `leanPivotDistance` ahead of the camera. The object's own
    // transform, and so everything that reads it, stays as the game put it.
    Vec2 leanDegrees;
    float leanPivotDistance = 0;

    // The vertical field of view a picture of this aspect (width / height) is drawn with.
    float verticalFieldOfView(float aspect) const {
        constexpr float kRad = 3.14159265f / 180;
        float fov = fieldOfView;
        if (minHorizontalFieldOfView > 0 && aspect > 0)
            fov = std::max(
                fov, 2 * std::atan(std::tan(minHorizontalFieldOfView * kRad / 2) / aspect) / kRad);
        return std::clamp(fov, 1.0f, 179.0f);
    }
};

enum class MeshShape { Box, Sphere, Star };

// The look of a 3D object: a shape at the object's transform, with a colour and a material kind
// the backend shades by (floor, wall, ball, goal).
class MeshRenderer : public Cloneable<MeshRenderer> {
  public:
    MeshShape shape = MeshShape::Box;
    Vec3 center;         // local offset of the shape
    Vec3 size{1, 1, 1};  // full extents (sphere: diameter on x)
    Color color;
    std::string material;   // "floor", "wall", "ball", "goal", ...
    bool isStatic = false;  // never moves: the backend may bake it once per level
};

// The light of the 3D scene (one is enough for the maze).
class DirectionalLight : public Cloneable<DirectionalLight> {
  public:
    Vec3 direction{-0.4f, -1, 0.3f};
    Color color;
    float ambient = 0.35f;
};

}  // namespace engine
