/*
 * Plain value types for vector and rotation arithmetic, with no shared state. Quaternion products
 * apply right to left: in a * b, b turns the vector first. rotate() and inverse() rely on unit
 * length, and products are not renormalised.
 */
#pragma once
// Small vector and rotation types shared by the engine: 3D vectors, 2D vectors, unit quaternions.

#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    friend bool operator==(const Vec3&, const Vec3&) = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    Vec3 normalized() const {
        float l = length();
        // Vectors too short to have a reliable direction become zero instead of being divided by
        // almost nothing; lookRotation tests for that result.
        return l > 1e-6f ? *this / l : Vec3{};
    }
    Vec3 scaled(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }

    static Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(const Quat&, const Quat&) = default;

    Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Gives the same result as q * v * inverse(q) with two cross products. For 90 degrees about y,
    // u = (0, 0.707, 0) and w = 0.707; v = (0, 0, 1) gives t = (1.414, 0, 0), and the sum (0, 0,
    // 1) + (1, 0, 0) + (0, 0, -1) is (1, 0, 0).
    Vec3 rotate(const Vec3& v) const {
        Vec3 u{x, y, z};
        Vec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    // The conjugate, which equals the inverse only at unit length.
    Quat inverse() const { return {-x, -y, -z, w}; }

    static Quat fromAxisAngle(const Vec3& axis, float radians) {
        Vec3 a = axis.normalized();
        float s = std::sin(radians / 2);
        return {a.x * s, a.y * s, a.z * s, std::cos(radians / 2)};
    }
    static Quat fromEulerDegrees(float pitchX, float yawY, float rollZ);
    // Rotation whose forward (+z) looks along `forward`, with `up` as close to +y as possible.
    static Quat lookRotation(const Vec3& forward, const Vec3& up = {0, 1, 0});
};

inline Quat Quat::fromEulerDegrees(float pitchX, float yawY, float rollZ) {
    constexpr float toRad = 3.14159265358979f / 180.0f;
    // Applied as z, then x, then y, like the usual engine convention.
    return fromAxisAngle({0, 1, 0}, yawY * toRad) * fromAxisAngle({1, 0, 0}, pitchX * toRad) *
           fromAxisAngle({0, 0, 1}, rollZ * toRad);
}

inline Quat Quat::lookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = forward.normalized();
    // After normalized() the length is about 1 or exactly 0, so 0.5 separates the two cleanly. No
    // direction gives the identity.
    if (f.length() < 0.5f) return {};
    Vec3 r = up.cross(f).normalized();
    // `up` parallel to `forward` leaves no sideways direction, so x stands in. Looking straight up
    // with the default `up` then gives u = (0, 0, -1).
    if (r.length() < 0.5f) r = Vec3{1, 0, 0};
    Vec3 u = f.cross(r);
    // Rotation matrix columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch takes the root for a component that is large enough to divide by; s is four
    // times that component. The identity has trace 3, so s = 4 and w = 1. Looking along -z has
    // diagonal (-1, 1, -1) and trace -1, so the m11 branch runs: s = 4 and y = 1, a half turn
    // about y.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

}  // namespace engine
