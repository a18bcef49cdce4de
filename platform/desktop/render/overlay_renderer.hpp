#pragma once
// Draws the overlay OverlayGeometry lays out, on top of the 3D scene, through an
// OverlayViewport (layout pixels to the drawable). Owns the fonts, the glyph atlas and the
// pictures.

#include <filesystem>
#include <memory>

#include "platform/desktop/overlay_viewport.hpp"
#include "platform/desktop/render/font.hpp"
#include "platform/desktop/render/frame_stats.hpp"
#include "platform/desktop/render/glyph_atlas.hpp"
#include "platform/desktop/render/overlay_geometry.hpp"
#include "platform/desktop/render/picture_library.hpp"
#include "platform/desktop/render/shader_program.hpp"

namespace engine {
class World;
}

namespace desktop {

class OverlayRenderer {
  public:
    explicit OverlayRenderer(const std::filesystem::path& assetsDir);
    ~OverlayRenderer();
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    bool init();
    void draw(const engine::World& world, const OverlayViewport& viewport, FrameStats& stats,
              const std::vector<OverlayPage>& pages = {});

  private:
    void uploadGlyphs();

    std::filesystem::path fontsDir_;
    Font regular_, bold_;
    std::unique_ptr<GlyphAtlas> atlas_ = std::make_unique<GlyphAtlas>();
    PictureLibrary pictures_;
    OverlayGeometry geometry_;
    ShaderProgram program_;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    unsigned fontTexture_ = 0, whiteTexture_ = 0;
    int uProjection_ = -1;
};

}  // namespace desktop
