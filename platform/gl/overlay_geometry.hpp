#pragma once
// The overlay as quads, worked out on the CPU from the world: every active Canvas tree (lower
// sortOrder first, each in pre-order, inactive subtrees and disabled components skipped; an
// OverlayGroup's alpha multiplies everything under it, and a group at alpha 0 is skipped), with
//  - Image: its picture tinted by its colour, or a plain colour rectangle;
//  - Button: its Image tinted by the state colour (normal, pressed, disabled); colour buttons
//    get rounded corners and a soft drop shadow, a pressed button sits 2 px lower without it,
//    and a disabled one fades its labels too; a switched-off one (its Button component
//    disabled) keeps the corners and shows its Image's own colour;
//  - Text: distance-field glyphs laid out by layoutText;
//  - Joystick: the base (its Image, else the "joystick_base" picture) and the knob at the
//    current deflection: the object's children move with the knob, and when it has none the
//    "joystick_knob" picture is drawn.
// Web pages (their textures) are drawn over the canvases of a lower sort order than
// engine::kWebViewCanvasOrder and under the rest, in the order given.
// Quads that can share a texture share a batch; a batch ends only where a large picture with
// a texture of its own begins or ends.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/render.hpp"
#include "platform/gl/picture_library.hpp"
#include "platform/gl/web_view_layer.hpp"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace gl {

class Font;
class GlyphAtlas;

enum class UiMode : int { Picture = 0, Text = 1, Rounded = 2 };

struct UiVertex {
    float position[2];  // layout pixels
    float uv[2];
    float color[4];   // straight alpha
    float mode[2];    // UiMode, picture layer
    float shape[4];   // position from the rectangle's centre, half size (Rounded)
    float corner[2];  // corner radius, edge softness (Rounded)
};

struct UiBatch {
    unsigned texture = 0;  // the picture texture this batch binds (0: none needed)
    std::uint32_t firstIndex = 0, indexCount = 0;
};

struct OverlayFonts {
    const Font* regular = nullptr;
    const Font* bold = nullptr;  // used for texts of boldFrom units and more
    GlyphAtlas* atlas = nullptr;
    float boldFrom = 30;
};

class OverlayGeometry {
  public:
    static constexpr float kPressDrop = 2;            // pixels a pressed button sinks
    static constexpr float kKnobTravel = 0.62f;       // of the joystick's radius at full push
    static constexpr float kDefaultKnobSize = 0.43f;  // of the joystick's size

    void build(const engine::World& world, PictureSource& pictures, const OverlayFonts& fonts,
               const std::vector<OverlayPage>& pages = {});

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<UiBatch>& batches() const { return batches_; }

  private:
    struct Inherited {
        engine::Vec2 offset;
        float alpha = 1;
    };
    void visit(const engine::GameObject& o, Inherited in);
    void addPicture(engine::Vec2 center, engine::Vec2 size, const std::string& name,
                    const engine::Color& color);
    void addRounded(engine::Vec2 center, engine::Vec2 size, const engine::Color& color,
                    float radius, float softness);
    void addText(const engine::GameObject& o, engine::Vec2 offset, float alpha);
    void addQuad(engine::Vec2 topLeft, engine::Vec2 size, engine::Vec2 uv0, engine::Vec2 uv1,
                 const engine::Color& color, UiMode mode, float layer, unsigned texture,
                 float radius = 0, float softness = 0);

    PictureSource* pictures_ = nullptr;
    OverlayFonts fonts_;
    std::vector<UiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<UiBatch> batches_;
};

}  // namespace gl
