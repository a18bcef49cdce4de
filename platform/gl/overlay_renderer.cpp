/*
 * Uploads and draws the quads OverlayGeometry produces. prepare() fills the vertex lists, and with
 * them the CPU side of the glyph atlas and picture layers; render() sends what is new to GL, then
 * walks the batches and issues one draw call per run of quads sharing a program. init() must have
 * succeeded before render(), and prepare() must come before render() for the quads to match the
 * world. The texture units chosen in render() have to agree with the sampler numbers set in
 * KindProgram::ready().
 */
#include "platform/gl/overlay_renderer.hpp"

#include <cstddef>

#include "engine/core/log.hpp"
#include "platform/gl/gl_api.hpp"
#include "platform/gl/mat4.hpp"
#include "platform/gl/shaders.hpp"

namespace gl {
namespace {

// The bundled font first; the system's copy of the same font if the bundle lost it.
bool loadFont(Font& font, const std::filesystem::path& bundled) {
    // Passing an error_code makes exists() report failures as false instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists(bundled, ec)) return font.load(bundled);
    std::filesystem::path system = "/usr/share/fonts/truetype/dejavu" / bundled.filename();
    if (std::filesystem::exists(system, ec)) {
        engine::Log::warning("fonts: " + bundled.string() + " is missing; using " +
                             system.string());
        return font.load(system);
    }
    engine::Log::error("fonts: " + bundled.string() + " is missing; texts will not show");
    return false;
}

}  // namespace

OverlayRenderer::OverlayRenderer(const std::filesystem::path& assetsDir)
    : fontsDir_(assetsDir / "fonts"), pictures_(assetsDir / "pictures") {}

OverlayRenderer::~OverlayRenderer() {
    // With the GL functions not loaded there is nothing to call. Otherwise the context must still
    // be current here.
    if (!gl.deleteBuffers) return;
    if (vbo_) gl.deleteBuffers(1, &vbo_);
    if (ibo_) gl.deleteBuffers(1, &ibo_);
    if (vao_) gl.deleteVertexArrays(1, &vao_);
    if (fontTexture_) gl.deleteTextures(1, &fontTexture_);
    if (whiteTexture_) gl.deleteTextures(1, &whiteTexture_);
}

bool OverlayRenderer::init() {
    // Missing fonts do not fail init(): addText() checks valid() and leaves the texts out. The
    // bold font is tried only when the regular one loaded.
    if (loadFont(regular_, fontsDir_ / "DejaVuSans.ttf")) {
        std::error_code ec;
        if (std::filesystem::exists(fontsDir_ / "DejaVuSans-Bold.ttf", ec))
            bold_.load(fontsDir_ / "DejaVuSans-Bold.ttf");
    }
    if (!layeredProgram_.ready()) return false;

    // Each entry is attribute location, number of floats and byte offset. A change to UiVertex has
    // to be matched here and in the vertex shader's inputs.
    createVertexArray(vao_, vbo_, ibo_, GLsizei(sizeof(UiVertex)),
                      {{0, 2, offsetof(UiVertex, position)},
                       {1, 2, offsetof(UiVertex, uv)},
                       {2, 4, offsetof(UiVertex, color)},
                       {3, 2, offsetof(UiVertex, mode)},
                       {4, 4, offsetof(UiVertex, shape)},
                       {5, 2, offsetof(UiVertex, corner)}});

    // The atlas has one byte per pixel with no row padding, while GL by default expects rows
    // aligned to four bytes.
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.genTextures(1, &fontTexture_);
    gl.bindTexture(GL_TEXTURE_2D, fontTexture_);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED,
                  GL_UNSIGNED_BYTE, atlas_->pixels().data());
    // The default minifying filter wants mipmaps; with just level 0 present the texture would
    // count as incomplete.
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Bound for batches that ask for no texture, so the single-picture unit always holds a
    // complete one.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    gl.genTextures(1, &whiteTexture_);
    gl.bindTexture(GL_TEXTURE_2D, whiteTexture_);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

bool OverlayRenderer::KindProgram::ready() {
    // A failed build is remembered as -1 and not tried again, so a broken shader does not cost a
    // compile each frame.
    if (built == 0) {
        built = program.build(name, shaders::kOverlayVertex, shaders::kOverlayFragment, defines)
                    ? 1
                    : -1;
        if (built < 0) return false;
        uProjection = program.uniform("uProjection");
        // uniform1i writes to the program in use, so use() has to come first.
        program.use();
        gl.uniform1i(program.uniform("uLayers"), 0);
        gl.uniform1i(program.uniform("uSingle"), 1);
        gl.uniform1i(program.uniform("uFont"), 2);
    }
    return built > 0;
}

OverlayRenderer::KindProgram& OverlayRenderer::programAt(std::uint32_t index) {
    // The first vertex speaks for the whole quad, since addQuad() writes the same mode and layer
    // to all four. Adding 0.5 before truncating rounds the float to the nearest mode.
    const UiVertex& v = geometry_.vertices()[geometry_.indices()[index]];
    switch (UiMode(int(v.mode[0] + 0.5f))) {
        case UiMode::Text:
            return textProgram_;
        case UiMode::Rounded:
            return roundedProgram_;
        default:
            return v.mode[1] >= 0 ? layeredProgram_ : pictureProgram_;
    }
}

void OverlayRenderer::uploadGlyphs() {
    int first = 0, last = 0;
    if (!atlas_->takeDirtyRows(first, last)) return;
    gl.bindTexture(GL_TEXTURE_2D, fontTexture_);
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // `last` is one past the final changed row: rows 10 to 14 send four rows, starting 10 * kSize
    // bytes into the atlas.
    gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphAtlas::kSize, last - first, GL_RED,
                     GL_UNSIGNED_BYTE,
                     atlas_->pixels().data() + std::size_t(first) * GlyphAtlas::kSize);
}

void OverlayRenderer::draw(const engine::World& world, const OverlayViewport& viewport,
                           FrameStats& stats, const std::vector<OverlayPage>& pages) {
    prepare(world, pages);
    render(viewport, stats);
}

// This needs a current GL context too: a picture too large for the layers gets its texture created
// while the geometry is built.
void OverlayRenderer::prepare(const engine::World& world, const std::vector<OverlayPage>& pages) {
    // A full atlas starts afresh between frames, never in the middle of one.
    if (atlas_->full()) atlas_->clear();
    OverlayFonts fonts{&regular_, &bold_, atlas_.get()};
    geometry_.build(world, pictures_, fonts, pages);
}

void OverlayRenderer::render(const OverlayViewport& viewport, FrameStats& stats) {
    if (geometry_.indices().empty()) return;
    // Both uploads bind textures on whichever unit is active, so they come before the bindings the
    // draws depend on.
    uploadGlyphs();
    pictures_.upload();

    // The vertex array carries the index buffer binding, so it must be bound before the
    // GL_ELEMENT_ARRAY_BUFFER data is sent.
    gl.bindVertexArray(vao_);
    gl.bindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(geometry_.vertices().size() * sizeof(UiVertex)),
                  geometry_.vertices().data(), GL_STREAM_DRAW);
    gl.bufferData(GL_ELEMENT_ARRAY_BUFFER,
                  GLsizeiptr(geometry_.indices().size() * sizeof(std::uint32_t)),
                  geometry_.indices().data(), GL_STREAM_DRAW);

    // Quads overlap in painting order, so depth plays no part.
    gl.disable(GL_DEPTH_TEST);
    gl.disable(GL_CULL_FACE);
    gl.depthMask(GL_FALSE);
    gl.enable(GL_BLEND);
    // Blending for premultiplied colour: white at half alpha arrives as 0.5, and over a background
    // of 0.2 gives 0.5 + 0.2 * 0.5 = 0.6.
    gl.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    engine::Vec2 o = viewport.offset();
    float s = viewport.scale();
    // Applied from right to left: scale, then offset, then pixels to clip space. With scale 2 and
    // offset 30, layout x 100 lands on pixel 230, as in toDrawable().
    Mat4 projection = Mat4::pixels(viewport.drawable.x, viewport.drawable.y) *
                      Mat4::translation({o.x, o.y, 0}) * Mat4::scaling({s, s, 1});
    gl.activeTexture(GL_TEXTURE0);
    gl.bindTexture(GL_TEXTURE_2D_ARRAY, pictures_.layerTexture());
    gl.activeTexture(GL_TEXTURE2);
    gl.bindTexture(GL_TEXTURE_2D, fontTexture_);
    // Unit 1 stays active through the loop, so the bind for each batch reaches the uSingle
    // sampler.
    gl.activeTexture(GL_TEXTURE1);
    const KindProgram* inUse = nullptr;
    for (const UiBatch& batch : geometry_.batches()) {
        if (batch.indexCount == 0) continue;
        gl.bindTexture(GL_TEXTURE_2D, batch.texture ? batch.texture : whiteTexture_);
        // Runs of quads (six indices each) of one kind, in order.
        const std::uint32_t end = batch.firstIndex + batch.indexCount;
        for (std::uint32_t first = batch.firstIndex, next = first; first < end; first = next) {
            KindProgram& program = programAt(first);
            // Three text quads followed by a rectangle give runs of 18 and 6 indices. A run ends
            // at the batch's end even if the next batch uses the same program.
            for (next = first + 6; next < end && &programAt(next) == &program;) next += 6;
            // A program that failed to build loses its own runs; the other kinds still draw.
            if (!program.ready()) continue;
            if (inUse != &program) {
                program.program.use();
                gl.uniformMatrix4fv(program.uProjection, 1, GL_FALSE, projection.data());
                inUse = &program;
            }
            // The offset is in bytes, four per index: index 18 starts at byte 72.
            gl.drawElements(GL_TRIANGLES, GLsizei(next - first), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(std::size_t(first) * 4));
            ++stats.drawCalls;
            stats.triangles += (next - first) / 3;
        }
    }
    // With depth writes left off, a later clear of the depth buffer would do nothing. Blending
    // stays on and depth testing and culling stay off for whoever draws next.
    gl.activeTexture(GL_TEXTURE0);
    gl.bindVertexArray(0);
    gl.depthMask(GL_TRUE);
}

}  // namespace gl
