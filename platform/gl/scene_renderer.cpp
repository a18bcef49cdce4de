#include "platform/gl/scene_renderer.hpp"

#include <algorithm>

#include "platform/gl/gl_api.hpp"
#include "platform/gl/scene_geometry.hpp"
#include "platform/gl/shaders.hpp"

namespace gl {

SceneRenderer::~SceneRenderer() {
    if (emptyVao_ && gl.deleteVertexArrays) gl.deleteVertexArrays(1, &emptyVao_);
}

bool SceneRenderer::Variant::ready() {
    if (built == 0) {
        built =
            program.build(name, shaders::kSceneVertex, shaders::kSceneFragment, defines) ? 1 : -1;
        if (built < 0) return false;
        uViewProjection = program.uniform("uViewProjection");
        uLightDirection = program.uniform("uLightDirection");
        uLightColor = program.uniform("uLightColor");
        uAmbient = program.uniform("uAmbient");
        uCameraPosition = program.uniform("uCameraPosition");
        uTime = program.uniform("uTime");
    }
    return built > 0;
}

void SceneRenderer::Variant::use(const SceneGeometry& scene, float time) const {
    program.use();
    const SceneCamera& camera = scene.camera();
    gl.uniformMatrix4fv(uViewProjection, 1, GL_FALSE, camera.viewProjection.data());
    const SceneLight& light = scene.light();
    gl.uniform3f(uLightDirection, light.direction.x, light.direction.y, light.direction.z);
    gl.uniform3f(uLightColor, light.color.r, light.color.g, light.color.b);
    gl.uniform1f(uAmbient, light.ambient);
    gl.uniform3f(uCameraPosition, camera.position.x, camera.position.y, camera.position.z);
    gl.uniform1f(uTime, time);
}

bool SceneRenderer::init() {
    gl.genVertexArrays(1, &emptyVao_);
    return true;
}

bool SceneRenderer::backdropReady() {
    if (backdropBuilt_ == 0) {
        backdropBuilt_ =
            backdrop_.build("backdrop", shaders::kBackdropVertex, shaders::kBackdropFragment) ? 1
                                                                                              : -1;
        uTop_ = backdrop_.uniform("uTop");
        uBottom_ = backdrop_.uniform("uBottom");
    }
    return backdropBuilt_ > 0;
}

void SceneRenderer::draw(const SceneGeometry& scene, float time, FrameStats& stats) {
    if (scene.staticChanged()) static_.upload(scene.staticBatch(), false);
    const SceneCamera& camera = scene.camera();
    if (!camera.present) return;
    opaque_.upload(scene.opaqueBatch(), true);
    blended_.upload(scene.blendedBatch(), true);

    gl.disable(GL_BLEND);
    gl.enable(GL_DEPTH_TEST);
    gl.depthFunc(GL_LESS);
    gl.depthMask(GL_TRUE);
    gl.enable(GL_CULL_FACE);
    gl.cullFace(GL_BACK);
    // The unit shapes wind with outward cross products; under a projection that keeps the
    // engine's +z forward that is clockwise on screen.
    gl.frontFace(GL_CW);

    // The walls, then the floor they stand on (its hidden pixels never shaded), then what moves.
    const std::size_t staticCount = static_.indexCount();
    const std::size_t floorFrom = std::min(scene.staticFloorFrom(), staticCount);
    struct Part {
        const GpuMesh& mesh;
        std::size_t first, count;
        Variant& variant;
    } parts[] = {{static_, 0, floorFrom, walls_},
                 {static_, floorFrom, staticCount - floorFrom, floor_},
                 {opaque_, 0, opaque_.indexCount(), opaqueVariantFor(scene.opaqueBatch())}};
    for (Part& part : parts) {
        if (part.count == 0 || !part.variant.ready()) continue;
        part.variant.use(scene, time);
        if (part.mesh.draw(part.first, part.count)) {
            ++stats.drawCalls;
            stats.triangles += part.count / 3;
        }
    }
    gl.disable(GL_CULL_FACE);
    drawBackdrop(scene, stats);

    // Each outline blends over what lies behind the face by how much of a pixel the line
    // covers: the face's stairs fade into the floor, the backdrop or the next face.
    if (smoothEdges_ && static_.edgeCount() > 0 && edges_.ready()) {
        gl.enable(GL_BLEND);
        gl.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.depthMask(GL_FALSE);
        gl.depthFunc(GL_LEQUAL);
        gl.enable(GL_LINE_SMOOTH);
        edges_.use(scene, time);
        if (static_.drawEdges()) {
            ++stats.drawCalls;
            stats.smoothedEdges += static_.edgeCount();
        }
        gl.disable(GL_LINE_SMOOTH);
        gl.depthFunc(GL_LESS);
    }

    // Shadows darken and glows add light: premultiplied alpha does both with one blend.
    gl.enable(GL_BLEND);
    gl.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.depthMask(GL_FALSE);
    if (!scene.blendedBatch().empty() && soft_.ready()) {
        soft_.use(scene, time);
        if (blended_.draw()) {
            ++stats.drawCalls;
            stats.triangles += blended_.indexCount() / 3;
        }
    }
    gl.depthMask(GL_TRUE);
    gl.disable(GL_DEPTH_TEST);
}

// Lighter above, darker below, like a sky over the board; on the far plane, so it is drawn only
// where the maze left the depth buffer clear (a software renderer shades no pixel twice).
void SceneRenderer::drawBackdrop(const SceneGeometry& scene, FrameStats& stats) {
    if (!backdropReady()) return;
    gl.depthFunc(GL_LEQUAL);
    gl.depthMask(GL_FALSE);
    backdrop_.use();
    const engine::Color& bg = scene.camera().background;
    auto lift = [](float c, float k, float add) { return std::clamp(c * k + add, 0.0f, 1.0f); };
    gl.uniform3f(uTop_, lift(bg.r, 1.35f, 0.03f), lift(bg.g, 1.35f, 0.03f),
                 lift(bg.b, 1.35f, 0.04f));
    gl.uniform3f(uBottom_, lift(bg.r, 0.7f, 0), lift(bg.g, 0.7f, 0), lift(bg.b, 0.7f, 0));
    gl.bindVertexArray(emptyVao_);
    gl.drawArrays(GL_TRIANGLES, 0, 3);
    gl.bindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += 1;
    gl.depthFunc(GL_LESS);
}

SceneRenderer::Variant& SceneRenderer::opaqueVariantFor(const MeshBatch& batch) {
    bool shiny = batch.holds(SurfaceKind::Ball) || batch.holds(SurfaceKind::Goal);
    return shiny ? shiny_ : surfaces_;
}

}  // namespace gl
