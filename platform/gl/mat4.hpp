#pragma once
// 4x4 matrices for the renderer, column-major as GL takes them. The world is the engine's: x
// right, y up, z forward (a camera looks along its +z), so the projection maps +z into the
// screen instead of GL's usual -z.

#include <array>
#include <cmath>

#include "engine/core/math.hpp"

namespace gl {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[std::size_t(col * 4 + row)]; }
    float at(int row, int col) const { return m[std::size_t(col * 4 + row)]; }
    const float* data() const { return m.data(); }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }

    engine::Vec3 transformPoint(const engine::Vec3& p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }

    static Mat4 translation(const engine::Vec3& t) {
        Mat4 r;
        r.at(0, 3) = t.x;
        r.at(1, 3) = t.y;
        r.at(2, 3) = t.z;
        return r;
    }
    static Mat4 scaling(const engine::Vec3& s) {
        Mat4 r;
        r.at(0, 0) = s.x;
        r.at(1, 1) = s.y;
        r.at(2, 2) = s.z;
        return r;
    }
    static Mat4 rotation(const engine::Quat& q) {
        Mat4 r;
        float x = q.x, y = q.y, z = q.z, w = q.w;
        r.at(0, 0) = 1 - 2 * (y * y + z * z);
        r.at(0, 1) = 2 * (x * y - z * w);
        r.at(0, 2) = 2 * (x * z + y * w);
        r.at(1, 0) = 2 * (x * y + z * w);
        r.at(1, 1) = 1 - 2 * (x * x + z * z);
        r.at(1, 2) = 2 * (y * z - x * w);
        r.at(2, 0) = 2 * (x * z - y * w);
        r.at(2, 1) = 2 * (y * z + x * w);
        r.at(2, 2) = 1 - 2 * (x * x + y * y);
        return r;
    }
    static Mat4 trs(const engine::Vec3& t, const engine::Quat& q, const engine::Vec3& s) {
        return translation(t) * rotation(q) * scaling(s);
    }

    // Vertical field of view in degrees; depth maps near..far (along +z) to -1..1.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
        Mat4 r;
        float f = 1.0f / std::tan(fovYDegrees * 3.14159265f / 360.0f);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        r.at(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
        r.at(2, 3) = -2 * farPlane * nearPlane / (farPlane - nearPlane);
        r.at(3, 2) = 1;
        r.at(3, 3) = 0;
        return r;
    }
    // The view of a camera at `position` turned by `rotation`: the inverse of its placement.
    static Mat4 view(const engine::Vec3& position, const engine::Quat& rotation) {
        return Mat4::rotation(rotation.inverse()) * translation(-position);
    }
    // Pixels (origin top left, y down) of a width x height surface to clip space.
    static Mat4 pixels(float width, float height) {
        Mat4 r;
        r.at(0, 0) = 2 / width;
        r.at(0, 3) = -1;
        r.at(1, 1) = -2 / height;
        r.at(1, 3) = 1;
        return r;
    }
};

}  // namespace gl
