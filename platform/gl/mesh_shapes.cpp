/*
 * Builds the box, sphere and star as vertex lists with matching normals and triangle indices. Each
 * is made once, on the first request, and shared by reference from then on; unitMesh picks one by
 * shape. Only the box fills in edges.
 */
#include "platform/gl/mesh_shapes.hpp"

#include <cmath>

namespace gl {
namespace {

using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

UnitMesh makeBox() {
    UnitMesh m;
    // Each face: its outward normal and two edge directions whose cross product is that normal.
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        // Corners are not shared between faces, because each needs its own normal: 24 vertices in
        // all.
        auto base = std::uint32_t(m.positions.size());
        Vec3 c = f.n * 0.5f;
        m.positions.push_back(c - f.u * 0.5f - f.v * 0.5f);
        m.positions.push_back(c + f.u * 0.5f - f.v * 0.5f);
        m.positions.push_back(c + f.u * 0.5f + f.v * 0.5f);
        m.positions.push_back(c - f.u * 0.5f + f.v * 0.5f);
        for (int i = 0; i < 4; ++i) m.normals.push_back(f.n);
        // Corners run around the face, so the first triangle's edges are u and u + v, whose cross
        // product is n.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
        for (std::uint32_t i : {0u, 1u, 1u, 2u, 2u, 3u, 3u, 0u}) m.edges.push_back(base + i);
    }
    return m;
}

UnitMesh makeSphere() {
    constexpr int kSegments = 32, kRings = 16;
    UnitMesh m;
    for (int r = 0; r <= kRings; ++r) {
        float phi = kPi * float(r) / kRings;  // from the top
        // The last column repeats the first position, giving 33 vertices per ring.
        for (int s = 0; s <= kSegments; ++s) {
            float theta = 2 * kPi * float(s) / kSegments;
            Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            m.normals.push_back(n);
            m.positions.push_back(n * 0.5f);
        }
    }
    // Row-major index: at(1, 0) is 33.
    auto at = [](int r, int s) { return std::uint32_t(r * (kSegments + 1) + s); };
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            std::uint32_t a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            // At the poles a whole ring collapses to one point, so a and d coincide in the first
            // band, b and c in the last. The triangle that would have no area is left out.
            if (r != 0) m.indices.insert(m.indices.end(), {a, d, b});
            if (r != kRings - 1) m.indices.insert(m.indices.end(), {b, d, c});
        }
    return m;
}

UnitMesh makeStar() {
    constexpr int kPoints = 5;
    constexpr float kOuter = 0.5f, kInner = 0.21f, kDepth = 0.5f;
    std::vector<Vec3> rim;
    for (int k = 0; k < kPoints * 2; ++k) {
        // Starts at the top and steps 36 degrees, with even k on the outer tips and odd k in the
        // notches.
        float angle = kPi / 2 + kPi * float(k) / kPoints;
        float radius = (k % 2 == 0) ? kOuter : kInner;
        rim.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
    }
    UnitMesh m;
    auto triangle = [&](Vec3 a, Vec3 b, Vec3 c) {
        // One normal for three unshared vertices keeps each facet flat.
        Vec3 n = (b - a).cross(c - a).normalized();
        auto base = std::uint32_t(m.positions.size());
        for (const Vec3& p : {a, b, c}) {
            m.positions.push_back(p);
            m.normals.push_back(n);
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    };
    // Two low pyramids back to back over the star's outline: the facets catch the light as it
    // turns.
    const Vec3 front{0, 0, -kDepth / 2}, back{0, 0, kDepth / 2};
    for (std::size_t k = 0; k < rim.size(); ++k) {
        const Vec3& a = rim[k];
        // The modulo closes the outline, joining point 9 to point 0.
        const Vec3& b = rim[(k + 1) % rim.size()];
        // The rim order is swapped between the two sides so that both wind outwards.
        triangle(front, b, a);
        triangle(back, a, b);
    }
    return m;
}

}  // namespace

const UnitMesh& unitBox() {
    static const UnitMesh m = makeBox();
    return m;
}
const UnitMesh& unitSphere() {
    static const UnitMesh m = makeSphere();
    return m;
}
const UnitMesh& unitStar() {
    static const UnitMesh m = makeStar();
    return m;
}
const UnitMesh& unitMesh(engine::MeshShape shape) {
    switch (shape) {
        case engine::MeshShape::Sphere:
            return unitSphere();
        case engine::MeshShape::Star:
            return unitStar();
        case engine::MeshShape::Box:
            break;
    }
    // Box, and a value matching no case, ends up here.
    return unitBox();
}

}  // namespace gl
