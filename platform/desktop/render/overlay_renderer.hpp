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

class OverlayRenderer : private PictureSource {
  public:
    explicit OverlayRenderer(const std::filesystem::path& assetsDir);
    ~OverlayRenderer() override;
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    bool init();
    void draw(const engine::World& world, const OverlayViewport& viewport, FrameStats& stats);

    PictureLibrary& pictures() { return pictures_; }
    const OverlayGeometry& geometry() const { return geometry_; }
    bool hasFont() const { return regular_.valid(); }

  private:
    PictureRef picture(const std::string& name) override { return pictures_.get(name); }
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
