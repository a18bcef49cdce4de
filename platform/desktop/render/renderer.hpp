#pragma once
// Draws a whole frame of the world with the current GL context: the 3D scene through the
// enabled camera of the highest depth, then the overlay on top. It can also draw into an
// offscreen target of any size (benchmarks, screenshots of sizes the window is not) and read
// the pixels back.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/desktop/overlay_viewport.hpp"
#include "platform/desktop/render/bitmap.hpp"
#include "platform/desktop/render/frame_stats.hpp"
#include "platform/desktop/render/overlay_renderer.hpp"
#include "platform/desktop/render/scene_geometry.hpp"
#include "platform/desktop/render/scene_renderer.hpp"
#include "platform/desktop/render/web_view_layer.hpp"

namespace engine {
class World;
}

namespace desktop {

class Renderer {
  public:
    // Colour behind everything when no camera draws (menus).
    static constexpr engine::Color kNoCameraColor{0.05f, 0.06f, 0.1f, 1};

    explicit Renderer(const std::filesystem::path& assetsDir);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current context with the GL table loaded; logs and returns false on failure.
    bool init();

    // One frame into the bound framebuffer, which is viewport.drawable pixels large.
    // `pages` are the web views' pages, drawn with the overlay.
    const FrameStats& draw(const engine::World& world, const SceneGeometry::Clock& clock,
                           const OverlayViewport& viewport,
                           const std::vector<PageImage>& pages = {});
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
    SceneGeometry scene_;
    SceneRenderer sceneRenderer_;
    OverlayRenderer overlay_;
    WebViewLayer webViews_;
    FrameStats stats_;
    unsigned framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    int offscreenWidth_ = 0, offscreenHeight_ = 0;
};

}  // namespace desktop
