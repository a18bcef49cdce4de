#pragma once
// Draws a whole frame of the world with the current GL context: the 3D scene through the
// enabled camera of the highest depth, then the overlay on top. It can also draw into an
// offscreen target of any size (benchmarks, screenshots of sizes the window is not) and read
// the pixels back.
//
// Antialiasing is chosen for the driver. Where the GPU is real, a frame is drawn into a
// multisampled target and resolved into the window's (or the offscreen) pixels. A software
// rasteriser pays for every sample on the CPU, which about doubles a frame, so there the
// outlines of the maze's flat faces are drawn as smoothed lines over them instead: the stairs
// along a wall's edges blend into what lies behind for the price of the lines' pixels.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gl/bitmap.hpp"
#include "platform/gl/frame_stats.hpp"
#include "platform/gl/overlay_renderer.hpp"
#include "platform/gl/overlay_viewport.hpp"
#include "platform/gl/scene_geometry.hpp"
#include "platform/gl/scene_renderer.hpp"
#include "platform/gl/web_view_layer.hpp"

namespace engine {
class World;
}

namespace gl {

enum class Antialiasing { None, Multisample, Edges };

struct AntialiasingChoice {
    Antialiasing method = Antialiasing::None;
    int samples = 1;  // per pixel: > 1 only with Multisample
};
// What a frame is smoothed with on the driver that names itself `rendererName` (GL_RENDERER):
// `samples` samples where the GPU is real, the smoothed outlines on a software rasteriser (on
// desktop GL; `es`: OpenGL ES has no smoothed lines), or nothing when `samples` is 0.
// `multisampleInSoftware` takes multisampling on a software rasteriser too.
AntialiasingChoice chooseAntialiasing(std::string_view rendererName, bool es, int samples,
                                      bool multisampleInSoftware = false);
// Mesa's llvmpipe and softpipe, and the other rasterisers that draw on the CPU.
bool softwareRasterizer(std::string_view rendererName);

class Renderer {
  public:
    // Colour behind everything when no camera draws (menus).
    static constexpr engine::Color kNoCameraColor{0.05f, 0.06f, 0.1f, 1};

    explicit Renderer(const std::filesystem::path& assetsDir);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current context with the GL table loaded; logs and returns false on failure.
    // Programs are compiled when first drawn with, so the first frame waits only for its own.
    bool init(AntialiasingChoice antialiasing = {});
    const AntialiasingChoice& antialiasing() const { return antialiasing_; }

    // One frame into the target last bound (the window, or the offscreen target), which is
    // viewport.drawable pixels large; through the multisampled target when multisampling.
    // `pages` are the web views' pages, drawn with the overlay.
    const FrameStats& draw(const engine::World& world, const SceneGeometry::Clock& clock,
                           const OverlayViewport& viewport,
                           const std::vector<PageImage>& pages = {});
    // draw() in two halves, for a window that rests while nothing moves: prepare() works the
    // frame out from the world (the scene, the overlay's quads, the pages' textures) and tells
    // whether it would look exactly as the last frame drawn into the same target (no 3D scene,
    // whose star spins, and the same quads and page pixels at the same size); drawPrepared()
    // draws it.
    bool prepare(const engine::World& world, const SceneGeometry::Clock& clock,
                 const OverlayViewport& viewport, const std::vector<PageImage>& pages = {});
    const FrameStats& drawPrepared(const SceneGeometry::Clock& clock,
                                   const OverlayViewport& viewport);
    // Clears the bound framebuffer only (one clear, no draw calls).
    void clear(const engine::Color& color, int width, int height);

    // Binds an offscreen target of this size (made or resized as needed); false if the driver
    // cannot make one. bindWindow() goes back to the window's framebuffer.
    bool bindOffscreen(int width, int height);
    void bindWindow();
    // The bound framebuffer's pixels, top row first, alpha forced opaque.
    Bitmap readPixels(int width, int height) const;
    // Waits until the GPU has finished (so a benchmark times the drawing, not the queueing).
    void finish() const;

    const FrameStats& lastStats() const { return stats_; }
    SceneGeometry& scene() { return scene_; }

  private:
    // A framebuffer with a colour and a depth buffer of one size.
    struct Target {
        unsigned framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    // Binds `target`, first making its buffers, or giving them the new size (`samples` each when
    // more than one); true when they were (re)made, so their completeness is to be checked.
    bool bindTarget(Target& target, int width, int height, int samples);
    // The multisampled target a frame is drawn into before it is resolved; false if the driver
    // cannot make one of this size.
    bool bindMultisampled(int width, int height);
    void resolveMultisampled(int width, int height);

    SceneGeometry scene_;
    SceneRenderer sceneRenderer_;
    OverlayRenderer overlay_;
    WebViewLayer webViews_;
    FrameStats stats_;
    Target offscreen_;
    unsigned target_ = 0;  // the framebuffer a frame ends in: 0 (the window's) or offscreen_'s
    AntialiasingChoice antialiasing_;
    Target multisampled_;
    std::uint64_t prepared_ = 0;  // the look of the frame prepared; 0: one that always differs
    std::uint64_t drawn_ = 0;     // the look of the last frame drawn
};

}  // namespace gl
