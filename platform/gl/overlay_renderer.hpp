#pragma once
// Draws the overlay OverlayGeometry lays out, on top of the 3D scene, through an
// OverlayViewport (layout pixels to the drawable). Owns the fonts, the glyph atlas and the
// pictures. Each run of quads of one kind (pictures, text, rounded rectangles) is drawn with the
// program compiled for that kind, in the geometry's order; the program of the pictures in the
// layered texture is compiled at init (every screen shows some from its first frame), the others
// when first needed.

#include <filesystem>
#include <memory>

#include "platform/gl/font.hpp"
#include "platform/gl/frame_stats.hpp"
#include "platform/gl/glyph_atlas.hpp"
#include "platform/gl/overlay_geometry.hpp"
#include "platform/gl/overlay_viewport.hpp"
#include "platform/gl/picture_library.hpp"
#include "platform/gl/shader_program.hpp"

namespace engine {
class World;
}

namespace gl {

class OverlayRenderer {
  public:
    explicit OverlayRenderer(const std::filesystem::path& assetsDir);
    ~OverlayRenderer();
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    bool init();
    void draw(const engine::World& world, const OverlayViewport& viewport, FrameStats& stats,
              const std::vector<OverlayPage>& pages = {});
    // draw() in two halves: the quads worked out from the world, then drawn.
    void prepare(const engine::World& world, const std::vector<OverlayPage>& pages = {});
    void render(const OverlayViewport& viewport, FrameStats& stats);
    const OverlayGeometry& geometry() const { return geometry_; }

  private:
    // The overlay program compiled for one kind of quad.
    struct KindProgram {
        KindProgram(const char* name, const char* defines) : name(name), defines(defines) {}
        const char* name;
        const char* defines;
        ShaderProgram program;
        int built = 0;  // 0: not yet, 1: ready, -1: failed (said once in the log)
        int uProjection = -1;
        bool ready();
    };
    // The program for the quad whose indices start at `index`.
    KindProgram& programAt(std::uint32_t index);
    void uploadGlyphs();

    std::filesystem::path fontsDir_;
    Font regular_, bold_;
    std::unique_ptr<GlyphAtlas> atlas_ = std::make_unique<GlyphAtlas>();
    PictureLibrary pictures_;
    OverlayGeometry geometry_;
    KindProgram layeredProgram_{"overlay pictures", "#define LAYERED_PICTURE\n"};
    KindProgram pictureProgram_{"overlay picture", "#define PICTURE\n"};
    KindProgram textProgram_{"overlay text", "#define TEXT\n"};
    KindProgram roundedProgram_{"overlay rectangles", "#define ROUNDED\n"};
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    unsigned fontTexture_ = 0, whiteTexture_ = 0;
};

}  // namespace gl
