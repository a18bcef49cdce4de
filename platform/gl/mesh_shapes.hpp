#pragma once
// The unit shapes MeshRenderer names, centred on the origin inside the unit cube: a box with
// one normal per face, a smooth sphere of diameter 1 and a faceted five-pointed star standing
// in the xy plane (so it faces a camera looking along +z). Triangles wind so that the cross
// product of their first two edges points out of the shape.

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/render.hpp"

namespace gl {

struct UnitMesh {
    std::vector<engine::Vec3> positions;
    std::vector<engine::Vec3> normals;
    std::vector<std::uint32_t> indices;
    // Pairs of vertices: the sides of each flat face, whose outline a software rasteriser
    // smooths (the box's; a round shape has none).
    std::vector<std::uint32_t> edges;
};

const UnitMesh& unitBox();
const UnitMesh& unitSphere();
const UnitMesh& unitStar();
const UnitMesh& unitMesh(engine::MeshShape shape);

}  // namespace gl
