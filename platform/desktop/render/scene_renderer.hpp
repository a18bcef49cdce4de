#pragma once
// Draws what SceneGeometry gathered: the backdrop gradient, the static batch (uploaded only
// when it changed), the moving objects and the blended extras. Four draw calls at most, each
// with the cheapest variant of the scene program that lights all its surfaces.

#include "platform/desktop/render/frame_stats.hpp"
#include "platform/desktop/render/gpu_mesh.hpp"
#include "platform/desktop/render/shader_program.hpp"

namespace desktop {

class SceneGeometry;
struct MeshBatch;

class SceneRenderer {
  public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool init();
    void draw(const SceneGeometry& scene, float time, FrameStats& stats);

  private:
    // The scene program compiled with one set of defines, and where its uniforms are.
    struct Variant {
        ShaderProgram program;
        int uViewProjection = -1, uLightDirection = -1, uLightColor = -1, uAmbient = -1,
            uCameraPosition = -1, uTime = -1;
        bool build(const char* name, const char* defines);
        void use(const SceneGeometry& scene, float time) const;
    };
    const Variant& opaqueVariantFor(const MeshBatch& batch) const;

    Variant surfaces_, shiny_, soft_;
    ShaderProgram backdrop_;
    GpuMesh static_, opaque_, blended_;
    unsigned emptyVao_ = 0;
    int uTop_ = -1, uBottom_ = -1;
};

}  // namespace desktop
