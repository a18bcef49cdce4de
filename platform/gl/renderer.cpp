/*
 * Turns the world into finished pixels in two halves that share member state. prepare() fills
 * scene_, overlay_ and the page textures and sums up the look of the frame in prepared_;
 * drawPrepared() then issues the GL calls from that state, so it must follow a prepare() with the
 * same viewport. target_ names the framebuffer where a frame ends: bindOffscreen() and
 * bindWindow() set it, and the multisampled path goes back to it after its detour. init() comes
 * before any drawing, because it settles the antialiasing that drawPrepared() follows.
 */
#include "platform/gl/renderer.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "platform/gl/gl_api.hpp"

namespace gl {

bool softwareRasterizer(std::string_view name) {
    // Looked for anywhere in the name, since drivers add details around it, as in "llvmpipe (LLVM
    // ...)". The match is case-sensitive.
    for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR",
                                      "swrast", "SwiftShader", "Microsoft Basic Render"})
        if (name.find(software) != std::string_view::npos) return true;
    return false;
}

AntialiasingChoice chooseAntialiasing(std::string_view rendererName, bool es, int samples,
                                      bool multisampleInSoftware) {
    // 0 and 1 both mean no smoothing. With 4 samples asked for, "llvmpipe" on desktop GL gets
    // Edges with a sample count of 1, and on ES nothing.
    if (samples <= 1) return {};
    if (multisampleInSoftware || !softwareRasterizer(rendererName))
        return {Antialiasing::Multisample, samples};
    if (es) return {};
    return {Antialiasing::Edges, 1};
}

Renderer::Renderer(const std::filesystem::path& assetsDir) : overlay_(assetsDir) {}

Renderer::~Renderer() {
    // Without a loaded GL table there is no function to call here. Otherwise the context must
    // still be current when the renderer goes.
    if (!gl.deleteFramebuffers) return;
    for (Target* t : {&offscreen_, &multisampled_}) {
        if (t->framebuffer) gl.deleteFramebuffers(1, &t->framebuffer);
        for (unsigned buffer : {t->color, t->depth})
            if (buffer) gl.deleteRenderbuffers(1, &buffer);
    }
}

bool Renderer::init(AntialiasingChoice antialiasing) {
    if (antialiasing.method == Antialiasing::Multisample) {
        // Starts at 0 so that a query that fails turns multisampling off. If 8 samples are asked
        // for and the driver allows 4, 4 are used.
        GLint most = 0;
        gl.getIntegerv(GL_MAX_SAMPLES, &most);
        antialiasing.samples = std::min(antialiasing.samples, int(most));
        if (antialiasing.samples <= 1) antialiasing = {};
    }
    antialiasing_ = antialiasing;
    sceneRenderer_.setSmoothEdges(antialiasing.method == Antialiasing::Edges);
    return sceneRenderer_.init() && overlay_.init();
}

const FrameStats& Renderer::draw(const engine::World& world, const SceneGeometry::Clock& clock,
                                 const OverlayViewport& viewport,
                                 const std::vector<PageImage>& pages) {
    // The answer is dropped on purpose: draw() draws even a frame that would look the same.
    prepare(world, clock, viewport, pages);
    return drawPrepared(clock, viewport);
}

bool Renderer::prepare(const engine::World& world, const SceneGeometry::Clock& clock,
                       const OverlayViewport& viewport, const std::vector<PageImage>& pages) {
    // Cleared first, so each early return below leaves 0. A finished look is never 0, so such a
    // frame never counts as already drawn.
    prepared_ = 0;
    int w = int(viewport.drawable.x), h = int(viewport.drawable.y);
    if (w <= 0 || h <= 0) return false;
    scene_.gather(world, clock, float(w) / float(h));
    overlay_.prepare(world, webViews_.update(pages));
    if (scene_.camera().present) return false;
    // What the frame shows, as bytes: where it goes, every quad, and each page's pixels.
    std::uint64_t h64 = 1469598103934665603ull;
    auto mix = [&](const void* p, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h64 = (h64 ^ b[i]) * 1099511628211ull;
    };
    mix(&viewport, sizeof viewport);
    // The same quads in the window and in the offscreen target are different frames.
    mix(&target_, sizeof target_);
    const OverlayGeometry& g = overlay_.geometry();
    mix(g.vertices().data(), g.vertices().size() * sizeof(UiVertex));
    mix(g.indices().data(), g.indices().size() * sizeof(std::uint32_t));
    for (const UiBatch& b : g.batches()) mix(&b, sizeof b);
    // Id and version stand in for the pixels, which are not read here: new pixels under an old
    // version would go unnoticed.
    for (const PageImage& p : pages) {
        mix(&p.id, sizeof p.id);
        mix(&p.version, sizeof p.version);
    }
    // Setting the lowest bit keeps 0 free for a frame that must be drawn, at the price of one bit
    // of the hash.
    prepared_ = h64 | 1;
    return prepared_ == drawn_;
}

const FrameStats& Renderer::drawPrepared(const SceneGeometry::Clock& clock,
                                         const OverlayViewport& viewport) {
    stats_ = FrameStats{};
    // Noted even when the size is empty: prepared_ is 0 then, so the next frame with a size is
    // drawn.
    drawn_ = prepared_;
    int w = int(viewport.drawable.x), h = int(viewport.drawable.y);
    if (w <= 0 || h <= 0) return stats_;
    // bindMultisampled() changes the bound framebuffer, so it comes before the clears. If it
    // fails, it has bound target_ again and the frame goes straight there.
    bool multisampled = antialiasing_.method == Antialiasing::Multisample && bindMultisampled(w, h);
    stats_.samples = multisampled ? antialiasing_.samples : 1;

    const SceneCamera& camera = scene_.camera();
    // glClear obeys the depth mask: with depth writes left off by an earlier pass, the old depths
    // would survive the clear.
    gl.depthMask(GL_TRUE);
    gl.viewport(0, 0, w, h);
    if (camera.present) {
        // The backdrop is drawn wherever the maze leaves the screen empty: clearing the colour
        // too would only be a pass over every pixel for a software rasteriser.
        gl.clear(GL_DEPTH_BUFFER_BIT);
    } else {
        clear(kNoCameraColor, w, h);
    }

    sceneRenderer_.draw(scene_, float(clock.time), stats_);
    overlay_.render(viewport, stats_);
    if (multisampled) resolveMultisampled(w, h);
    // A running total kept by scene_, unlike the fields that start from zero in each frame.
    stats_.staticRebuilds = scene_.staticRebuilds();
    return stats_;
}

bool Renderer::bindTarget(Target& target, int width, int height, int samples) {
    if (!target.framebuffer) {
        gl.genFramebuffers(1, &target.framebuffer);
        gl.genRenderbuffers(1, &target.color);
        gl.genRenderbuffers(1, &target.depth);
    }
    gl.bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    // A fresh target has size 0, so its first use goes on to make the storage. The sample count is
    // not compared: a target has to keep to one count for as long as its size stays the same.
    if (width == target.width && height == target.height) return false;
    // Colour and depth get the same size and sample count; a framebuffer with mixed sample counts
    // is incomplete.
    for (auto [buffer, format] : {std::pair{target.color, GLenum(GL_RGBA8)},
                                  std::pair{target.depth, GLenum(GL_DEPTH_COMPONENT24)}}) {
        gl.bindRenderbuffer(GL_RENDERBUFFER, buffer);
        if (samples > 1)
            gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        else
            gl.renderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    target.width = width;
    target.height = height;
    return true;
}

bool Renderer::bindMultisampled(int width, int height) {
    const int samples = antialiasing_.samples;
    if (bindTarget(multisampled_, width, height, samples) &&
        gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Drawn without multisampling from now on, said once.
        engine::Log::warning("renderer: the driver cannot make a " + std::to_string(width) + "x" +
                             std::to_string(height) + " target of " + std::to_string(samples) +
                             " samples; the game draws without antialiasing");
        // With the method back at None, later frames skip this function, so neither the attempt
        // nor the warning is repeated.
        antialiasing_ = {};
        gl.bindFramebuffer(GL_FRAMEBUFFER, target_);
        return false;
    }
    return true;
}

void Renderer::resolveMultisampled(int width, int height) {
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_.framebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
    // Blitting from a multisampled framebuffer to a plain one averages the samples; the two
    // rectangles must be of equal size. Depth is left behind, as nothing is drawn after this.
    gl.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds for reading as well as drawing, so a readPixels() that follows gets the resolved
    // picture; glReadPixels cannot read a multisampled framebuffer.
    gl.bindFramebuffer(GL_FRAMEBUFFER, target_);
}

void Renderer::clear(const engine::Color& color, int width, int height) {
    gl.viewport(0, 0, width, height);
    gl.clearColor(color.r, color.g, color.b, color.a);
    gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool Renderer::bindOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    bindTarget(offscreen_, width, height, 1);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        engine::Log::error("renderer: the driver cannot make a " + std::to_string(width) + "x" +
                           std::to_string(height) + " offscreen target");
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        // Forgetting the size makes the next call allocate again instead of taking the failed
        // buffers for ready ones.
        offscreen_.width = offscreen_.height = 0;
        target_ = 0;
        return false;
    }
    target_ = offscreen_.framebuffer;
    return true;
}

void Renderer::bindWindow() {
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    target_ = 0;
}

Bitmap Renderer::readPixels(int width, int height) const {
    Bitmap image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    std::vector<std::uint8_t> rows(image.pixels.size());
    // No padding at the end of rows, as the stride below assumes.
    gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run bottom to top.
    const std::size_t stride = std::size_t(width) * 4;
    // Turned over row by row: with a height of 3, row 0 of the image comes from GL's row 2, and
    // row 2 from row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[std::size_t(height - 1 - y) * stride], stride,
                    &image.pixels[std::size_t(y) * stride]);
    // Alpha is the fourth byte of a pixel: 3, 7, 11 and so on. Whatever blending left there would
    // make the saved picture see-through.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

void Renderer::finish() const {
    gl.finish();
}

}  // namespace gl
