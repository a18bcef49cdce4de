#pragma once
// What the 3D part of a frame draws, worked out on the CPU from the world: the enabled camera
// of the highest depth, the light, and the MeshRenderers as vertex batches ready for upload.
//
// Static renderers (MeshRenderer::isStatic) go into one batch that is rebuilt only when their
// set changes; a cheap signature over them is taken every frame to notice that. Everything else
// is rebuilt every frame into an opaque batch, plus a blended batch for the soft extras: the
// ball's contact shadow and the goal's glow. The goal star spins on its own.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/render.hpp"
#include "platform/gl/mat4.hpp"
#include "platform/gl/motion_history.hpp"

namespace engine {
class World;
}

namespace gl {

struct UnitMesh;

// How the scene shader lights a surface (the vertex's `kind`).
enum class SurfaceKind : int {
    Plain = 0,
    Floor = 1,
    Wall = 2,
    Ball = 3,
    Goal = 4,
    Shadow = 5,
    Glow = 6
};
SurfaceKind surfaceKind(std::string_view material, engine::MeshShape shape);

struct SceneVertex {
    float position[3];  // world
    float normal[3];    // world, unit
    float color[4];
    float local[3];  // the point in the unit shape (shadow and glow: -1..1 across the quad)
    float kind;      // SurfaceKind
};

struct MeshBatch {
    std::vector<SceneVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> edges;  // pairs of vertices: the outlines of flat faces
    std::uint32_t kinds = 0;           // bit k set when a vertex of SurfaceKind k is in the batch
    void clear() {
        vertices.clear();
        indices.clear();
        edges.clear();
        kinds = 0;
    }
    bool holds(SurfaceKind kind) const { return kinds & (1u << int(kind)); }
    bool empty() const { return indices.empty(); }
    std::size_t triangleCount() const { return indices.size() / 3; }
};

struct SceneCamera {
    bool present = false;
    Mat4 view;
    Mat4 projection;
    Mat4 viewProjection;
    engine::Vec3 position;
    engine::Vec3 right, up, forward;
    engine::Color background{0.1f, 0.12f, 0.18f, 1};
};

struct SceneLight {
    engine::Vec3 direction{-0.4f, -1, 0.3f};  // the way the light travels, unit
    engine::Color color;
    float ambient = 0.35f;
};

struct AxisBox {
    engine::Vec3 min, max;
};

class SceneGeometry {
  public:
    static constexpr float kStarSpinDegreesPerSecond = 110;

    struct Clock {
        double time = 0;              // seconds, for the star's spin and the glow's pulse
        double fixedTime = 0;         // the physics clock, to tell when a step ran
        double blend = 0;             // how far between the last two steps the frame lies
        double fixedStep = 1.0 / 60;  // the physics step's length
    };

    // Reads the world for one frame drawn with `aspect` = width / height.
    void gather(const engine::World& world, const Clock& clock, float aspect);
    void reset();

    const SceneCamera& camera() const { return camera_; }
    const SceneLight& light() const { return light_; }
    const MeshBatch& staticBatch() const { return static_; }
    const MeshBatch& opaqueBatch() const { return opaque_; }
    const MeshBatch& blendedBatch() const { return blended_; }
    // Where the floor's triangles begin among the static batch's indices: they come last.
    std::size_t staticFloorFrom() const { return staticFloorFrom_; }
    // True when the last gather rebuilt the static batch (upload it again).
    bool staticChanged() const { return staticChanged_; }
    int staticRebuilds() const { return rebuilds_; }

  private:
    void addShadow(const engine::Vec3& ballCenter, float radius);
    void addGlow(const engine::Vec3& center, float radius, const engine::Color& color, double time);

    SceneCamera camera_;
    SceneLight light_;
    MeshBatch static_, opaque_, blended_;
    std::vector<AxisBox> staticBoxes_;  // where a shadow can fall
    std::size_t staticFloorFrom_ = 0;
    std::uint64_t signature_ = 0;
    bool haveStatic_ = false;
    bool staticChanged_ = false;
    int rebuilds_ = 0;
    MotionHistory motion_;
};

// Appends `mesh` placed by `model` (unit shape to world) to `batch`.
void appendMesh(MeshBatch& batch, const UnitMesh& mesh, const Mat4& model,
                const engine::Color& color, SurfaceKind kind);

}  // namespace gl
