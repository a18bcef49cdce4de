/*
 * Runs a frame from gathering the world to the finished overlay, and manages an optional offscreen
 * target. init must succeed before draw, and draw paints into whichever framebuffer is bound, so
 * bindOffscreen or bindWindow comes first when the target changes. The frame's counts gather in
 * stats_, which is reset at the start of each draw.
 */
#include "platform/desktop/render/renderer.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "platform/desktop/render/gl_api.hpp"

namespace desktop {

Renderer::Renderer(const std::filesystem::path& assetsDir) : overlay_(assetsDir) {}

Renderer::~Renderer() {
    // The pointer is null if the GL table was never loaded, and then no object was made either.
    if (!gl.deleteFramebuffers) return;
    if (framebuffer_) gl.deleteFramebuffers(1, &framebuffer_);
    if (colorBuffer_) gl.deleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) gl.deleteRenderbuffers(1, &depthBuffer_);
}

bool Renderer::init() {
    return sceneRenderer_.init() && overlay_.init();
}

const FrameStats& Renderer::draw(const engine::World& world, const SceneGeometry::Clock& clock,
                                 const OverlayViewport& viewport,
                                 const std::vector<PageImage>& pages) {
    stats_ = FrameStats{};
    int w = int(viewport.drawable.x), h = int(viewport.drawable.y);
    // Guards the aspect ratio below against a division by zero; the caller gets zeroed counts.
    if (w <= 0 || h <= 0) return stats_;
    scene_.gather(world, clock, float(w) / float(h));

    const SceneCamera& camera = scene_.camera();
    engine::Color bg = camera.present ? camera.background : kNoCameraColor;
    // glClear leaves depth alone while depth writes are masked off, so they are turned on first.
    gl.depthMask(GL_TRUE);
    clear({bg.r, bg.g, bg.b, 1}, w, h);

    sceneRenderer_.draw(scene_, float(clock.time), stats_);
    overlay_.draw(world, viewport, stats_, webViews_.update(pages));
    stats_.staticRebuilds = scene_.staticRebuilds();
    return stats_;
}

void Renderer::clear(const engine::Color& color, int width, int height) {
    gl.viewport(0, 0, width, height);
    gl.clearColor(color.r, color.g, color.b, color.a);
    gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool Renderer::bindOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (!framebuffer_) {
        gl.genFramebuffers(1, &framebuffer_);
        gl.genRenderbuffers(1, &colorBuffer_);
        gl.genRenderbuffers(1, &depthBuffer_);
    }
    // Stays bound on success, so the next draw or readPixels works on this target.
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Storage is made again only when the size differs, so repeated calls with one size are cheap.
    if (width != offscreenWidth_ || height != offscreenHeight_) {
        gl.bindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl.bindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   colorBuffer_);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   depthBuffer_);
        offscreenWidth_ = width;
        offscreenHeight_ = height;
    }
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        engine::Log::error("renderer: the driver cannot make a " + std::to_string(width) + "x" +
                           std::to_string(height) + " offscreen target");
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        // Forgetting the size makes the next call allocate again, even for the same size.
        offscreenWidth_ = offscreenHeight_ = 0;
        return false;
    }
    return true;
}

void Renderer::bindWindow() {
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
}

Bitmap Renderer::readPixels(int width, int height) const {
    Bitmap image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    // Widened before multiplying, so a large image does not overflow int.
    image.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    std::vector<std::uint8_t> rows(image.pixels.size());
    // Rows are packed without padding, as the stride below expects.
    gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run bottom to top.
    const std::size_t stride = std::size_t(width) * 4;
    // With a height of 3, output row 0 comes from GL row 2 and row 2 from GL row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[std::size_t(height - 1 - y) * stride], stride,
                    &image.pixels[std::size_t(y) * stride]);
    // Alpha is the fourth byte of each pixel: 3, 7, 11 and so on.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

void Renderer::finish() const {
    gl.finish();
}

}  // namespace desktop
