#pragma once
// Draws what SceneGeometry gathered: the static batch (uploaded only when it changed), the
// moving objects, the backdrop gradient where they left the screen empty, the smoothed outlines
// of the flat faces when the renderer antialiases that way, and the blended extras. Five draw
// calls at most, each with the cheapest variant of the scene program that lights all its
// surfaces; a variant is compiled the first time a frame needs it.

#include "platform/gl/frame_stats.hpp"
#include "platform/gl/gpu_mesh.hpp"
#include "platform/gl/shader_program.hpp"

namespace gl {

class SceneGeometry;
struct MeshBatch;

class SceneRenderer {
  public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool init();
    // Draw the static faces' outlines as smoothed lines (antialiasing on a software rasteriser).
    void setSmoothEdges(bool on) { smoothEdges_ = on; }
    void draw(const SceneGeometry& scene, float time, FrameStats& stats);

  private:
    // The scene program compiled with one set of defines when first used, and where its
    // uniforms are.
    struct Variant {
        Variant(const char* name, const char* defines) : name(name), defines(defines) {}
        const char* name;
        const char* defines;
        ShaderProgram program;
        int built = 0;  // 0: not yet, 1: ready, -1: failed (said once in the log)
        int uViewProjection = -1, uLightDirection = -1, uLightColor = -1, uAmbient = -1,
            uCameraPosition = -1, uTime = -1;
        bool ready();
        void use(const SceneGeometry& scene, float time) const;
    };
    Variant& opaqueVariantFor(const MeshBatch& batch);
    bool backdropReady();
    void drawBackdrop(const SceneGeometry& scene, FrameStats& stats);

    Variant walls_{"scene walls", "#define WALLS\n"};
    Variant floor_{"scene floor", "#define FLOOR\n"};
    Variant surfaces_{"scene surfaces", "#define FLOOR\n#define WALLS\n"};
    Variant shiny_{"scene", "#define FLOOR\n#define WALLS\n#define SHINY\n"};
    Variant soft_{"scene extras", "#define SOFT\n"};
    Variant edges_{"scene edges", "#define FLOOR\n#define WALLS\n#define EDGES\n"};
    ShaderProgram backdrop_;
    int backdropBuilt_ = 0;
    GpuMesh static_, opaque_, blended_;
    unsigned emptyVao_ = 0;
    int uTop_ = -1, uBottom_ = -1;
    bool smoothEdges_ = false;
};

}  // namespace gl
