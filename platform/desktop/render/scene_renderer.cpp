/*
 * Uploads the gathered batches and draws them in an order that the depth and blend state depends
 * on: backdrop, solid surfaces, then blended extras. init builds the three variants of the scene
 * program and the backdrop's own program, and must succeed before draw. Each draw sets the GL
 * state it needs itself and adds to the caller's frame counts.
 */
#include "platform/desktop/render/scene_renderer.hpp"

#include <algorithm>

#include "platform/desktop/render/gl_api.hpp"
#include "platform/desktop/render/scene_geometry.hpp"
#include "platform/desktop/render/shaders.hpp"

namespace desktop {

SceneRenderer::~SceneRenderer() {
    if (emptyVao_ && gl.deleteVertexArrays) gl.deleteVertexArrays(1, &emptyVao_);
}

bool SceneRenderer::Variant::build(const char* name, const char* defines) {
    if (!program.build(name, shaders::kSceneVertex, shaders::kSceneFragment, defines)) return false;
    // Uniform locations belong to one linked program, so each variant looks up its own.
    uViewProjection = program.uniform("uViewProjection");
    uLightDirection = program.uniform("uLightDirection");
    uLightColor = program.uniform("uLightColor");
    uAmbient = program.uniform("uAmbient");
    uCameraPosition = program.uniform("uCameraPosition");
    uTime = program.uniform("uTime");
    return true;
}

void SceneRenderer::Variant::use(const SceneGeometry& scene, float time) const {
    // Comes first because glUniform calls write to the program in use.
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
    if (!surfaces_.build("scene surfaces", "#define SURFACES\n") ||
        !shiny_.build("scene", "#define SURFACES\n#define SHINY\n") ||
        !soft_.build("scene extras", "#define SOFT\n"))
        return false;
    if (!backdrop_.build("backdrop", shaders::kBackdropVertex, shaders::kBackdropFragment))
        return false;
    uTop_ = backdrop_.uniform("uTop");
    uBottom_ = backdrop_.uniform("uBottom");
    gl.genVertexArrays(1, &emptyVao_);
    return true;
}

void SceneRenderer::draw(const SceneGeometry& scene, float time, FrameStats& stats) {
    // Done before the camera test, so a static change in a frame without a camera still reaches
    // the GPU.
    if (scene.staticChanged()) static_.upload(scene.staticBatch(), false);
    const SceneCamera& camera = scene.camera();
    if (!camera.present) return;
    opaque_.upload(scene.opaqueBatch(), true);
    blended_.upload(scene.blendedBatch(), true);

    // The backdrop: lighter above, darker below, like a sky over the board.
    gl.disable(GL_DEPTH_TEST);
    // The backdrop leaves the cleared depth untouched, so everything after it can draw over it.
    gl.depthMask(GL_FALSE);
    gl.disable(GL_BLEND);
    backdrop_.use();
    const engine::Color& bg = camera.background;
    auto lift = [](float c, float k, float add) { return std::clamp(c * k + add, 0.0f, 1.0f); };
    // A background channel of 0.5 becomes 0.705 in red at the top and 0.35 at the bottom; 0.8
    // would give 1.11 and is clamped to 1.
    gl.uniform3f(uTop_, lift(bg.r, 1.35f, 0.03f), lift(bg.g, 1.35f, 0.03f),
                 lift(bg.b, 1.35f, 0.04f));
    gl.uniform3f(uBottom_, lift(bg.r, 0.7f, 0), lift(bg.g, 0.7f, 0), lift(bg.b, 0.7f, 0));
    // The backdrop's three vertices read no attributes, but a core profile still wants a vertex
    // array bound.
    gl.bindVertexArray(emptyVao_);
    gl.drawArrays(GL_TRIANGLES, 0, 3);
    gl.bindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += 1;

    gl.enable(GL_DEPTH_TEST);
    gl.depthFunc(GL_LESS);
    gl.depthMask(GL_TRUE);
    gl.enable(GL_CULL_FACE);
    gl.cullFace(GL_BACK);
    // The unit shapes wind with outward cross products; under a projection that keeps the
    // engine's +z forward that is clockwise on screen.
    gl.frontFace(GL_CW);

    const std::pair<const GpuMesh*, const MeshBatch*> opaque[] = {{&static_, &scene.staticBatch()},
                                                                  {&opaque_, &scene.opaqueBatch()}};
    for (auto [mesh, batch] : opaque) {
        // Skips the program switch and the uniforms for a batch with nothing in it.
        if (batch->empty()) continue;
        opaqueVariantFor(*batch).use(scene, time);
        if (mesh->draw()) {
            ++stats.drawCalls;
            stats.triangles += mesh->indexCount() / 3;
        }
    }

    // Shadows darken and glows add light: premultiplied alpha does both with one blend.
    gl.disable(GL_CULL_FACE);
    gl.enable(GL_BLEND);
    // A shadow of colour 0 and alpha 0.4 leaves 60% of what is behind; a glow of alpha 0 leaves it
    // all and adds its colour.
    gl.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Extras are still hidden by solid surfaces in front of them but do not hide one another.
    gl.depthMask(GL_FALSE);
    if (!scene.blendedBatch().empty()) soft_.use(scene, time);
    if (blended_.draw()) {
        ++stats.drawCalls;
        stats.triangles += blended_.indexCount() / 3;
    }
    // Depth writes go back on for later clears; the depth test stays off for what is drawn on top.
    gl.depthMask(GL_TRUE);
    gl.disable(GL_DEPTH_TEST);
}

const SceneRenderer::Variant& SceneRenderer::opaqueVariantFor(const MeshBatch& batch) const {
    // One ball or goal puts the whole batch on the shiny program, since a batch is a single draw
    // call.
    bool shiny = batch.holds(SurfaceKind::Ball) || batch.holds(SurfaceKind::Goal);
    return shiny ? shiny_ : surfaces_;
}

}  // namespace desktop
