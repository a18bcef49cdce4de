/*
 * Turns the world's canvas trees into one vertex list, one index list and a list of batches,
 * rebuilt from nothing by each build(). build() picks the outermost canvases and visit() walks
 * each tree, handing an offset and an alpha down from parent to child. Pictures, shapes and glyphs
 * all end in addQuad(), which appends four vertices and six indices, so the order of calls is the
 * order of painting. The helpers read pictures_ and fonts_, which build() sets before the walk.
 */
#include "platform/gl/overlay_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/overlay/overlay_group.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/web/web_view_host.hpp"
#include "platform/gl/font.hpp"
#include "platform/gl/glyph_atlas.hpp"
#include "platform/gl/text_layout.hpp"

namespace gl {
namespace {

using engine::Color;
using engine::Vec2;

Color times(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color withAlpha(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// A canvas inside another is reached when visit() walks the outer one. Starting from it as well
// would draw it twice, so its own sortOrder has no effect.
bool hasCanvasAncestor(const engine::GameObject& o) {
    for (engine::GameObject* p = o.parent(); p; p = p->parent())
        if (p->getComponent<engine::Canvas>()) return true;
    return false;
}

}  // namespace

void OverlayGeometry::build(const engine::World& world, PictureSource& pictures,
                            const OverlayFonts& fonts, const std::vector<OverlayPage>& pages) {
    pictures_ = &pictures;
    fonts_ = fonts;
    vertices_.clear();
    indices_.clear();
    batches_.clear();

    std::vector<engine::Canvas*> canvases;
    for (engine::Canvas* c : world.findComponents<engine::Canvas>())
        if (c->isActiveAndEnabled() && !hasCanvasAncestor(c->gameObject())) canvases.push_back(c);
    // The sort is stable so that canvases of equal sortOrder keep the order findComponents() gave
    // them, and do not swap places between frames.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    // The pages go in once, just before the first canvas at or above the web view order. With
    // canvases one below, at and one above that order, they land between the first and the second.
    bool pagesDrawn = false;
    auto drawPages = [&] {
        pagesDrawn = true;
        for (const OverlayPage& page : pages)
            addQuad(page.topLeft, page.size, {0, 0}, {1, 1}, {1, 1, 1, 1}, UiMode::Picture, -1,
                    page.texture);
    };
    for (engine::Canvas* c : canvases) {
        if (!pagesDrawn && c->sortOrder >= engine::kWebViewCanvasOrder) drawPages();
        visit(c->gameObject(), {});
    }
    // Reached with pages still undrawn when no canvas has a high enough order, or when there is no
    // canvas at all.
    if (!pagesDrawn) drawPages();
}

// `in` is a copy, so what a branch changes never reaches its siblings. The object's own quads come
// before its children's, which puts children on top of their parent and later siblings on top of
// earlier ones.
void OverlayGeometry::visit(const engine::GameObject& o, Inherited in) {
    if (!o.activeSelf()) return;
    if (auto* group = o.getComponent<engine::OverlayGroup>(); group && group->enabled()) {
        // Nested groups multiply: 0.5 inside 0.5 leaves 0.25. A disabled group is passed over and
        // its children keep the alpha from above.
        in.alpha *= group->alpha;
        if (in.alpha <= 0) return;  // nothing under a faded-out group shows
    }
    auto* rect = o.getComponent<engine::OverlayRect>();
    auto* image = o.getComponent<engine::Image>();
    auto* button = o.getComponent<engine::Button>();
    auto* joystick = o.getComponent<engine::Joystick>();
    if (image && !image->enabled()) image = nullptr;  // a switched-off Image hides its picture
    // A switched-off button keeps its shape, without the shadow and the state colours.
    const bool buttonShape = button != nullptr;
    if (button && !button->enabled()) button = nullptr;
    if (joystick && !joystick->enabled()) joystick = nullptr;

    Vec2 center{0, 0}, size{0, 0};
    if (rect) {
        center = rect->screenCenter();
        size = rect->screenSize();
    } else {
        // Without a rect the size stays zero, so the image and joystick branches below are skipped
        // and just a Text can show.
        engine::Vec3 p = o.position();
        center = {p.x, p.y};
    }
    center = {center.x + in.offset.x, center.y + in.offset.y};

    // Copied before the button and joystick add their shifts: `in` holds for this object,
    // forChildren for what hangs below it.
    Inherited forChildren = in;
    Color tint{1, 1, 1, 1};
    bool pressed = false, disabled = false;
    if (button) {
        // Disabled wins over pressed, so a button that loses its interactability while held
        // neither sinks nor takes the pressed colour.
        disabled = !button->interactable;
        pressed = !disabled && button->pressed();
        tint = disabled  ? button->disabledColor
               : pressed ? button->pressedColor
                         : button->normalColor;
        if (pressed) {
            // Layout y grows downwards, so adding moves the button down; the children get the same
            // shift to stay in place on it.
            center.y += kPressDrop;
            forChildren.offset.y += kPressDrop;
        }
        // The button's own image already fades through the tint; this passes the same fade to its
        // labels.
        if (disabled) forChildren.alpha *= button->disabledColor.a;
    }

    if (image && rect && size.x > 0 && size.y > 0) {
        Color color = withAlpha(times(image->color, tint), in.alpha);
        if (color.a > 0) {
            if (!image->picture.empty()) {
                addPicture(center, size, image->picture, color);
            } else if (buttonShape) {
                // The radius is 22% of the shorter side, at most 18: a 200 by 60 button gets 13.2,
                // a 300 by 100 one would get 22 and is held at 18.
                float radius = std::min(18.0f, 0.22f * std::min(size.x, size.y));
                // The shadow is added before the face so that it lies beneath, 4 pixels lower and
                // one pixel larger on each side. Its alpha follows the face's, so a half-faded
                // button has a shadow of 0.14.
                if (button && !pressed && !disabled)
                    addRounded({center.x, center.y + 4}, {size.x + 2, size.y + 2},
                               {0, 0, 0, 0.28f * color.a}, radius + 1, 3);
                addRounded(center, size, color, radius, 0);
            } else {
                addRounded(center, size, color, 0, 0);
            }
        }
    }
    if (joystick && rect && size.x > 0) {
        // `image` is also null when the Image is switched off, so the stock base appears in that
        // case too.
        if (!image) addPicture(center, size, "joystick_base", {1, 1, 1, 0.85f * in.alpha});
        // For a joystick 200 wide the knob moves at most 62 pixels from the centre at full
        // deflection. The vertical part is negated because layout y grows downwards.
        float travel = size.x / 2 * kKnobTravel;
        Vec2 knob{joystick->horizontal() * travel, -joystick->vertical() * travel};
        forChildren.offset = {forChildren.offset.x + knob.x, forChildren.offset.y + knob.y};
        if (o.childCount() == 0)
            addPicture({center.x + knob.x, center.y + knob.y},
                       {size.x * kDefaultKnobSize, size.y * kDefaultKnobSize}, "joystick_knob",
                       {1, 1, 1, 0.95f * in.alpha});
    }
    if (o.getComponent<engine::Text>()) addText(o, in.offset, in.alpha);

    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (const engine::GameObject* child = o.child(i)) visit(*child, forChildren);
}

void OverlayGeometry::addPicture(Vec2 center, Vec2 size, const std::string& name,
                                 const Color& color) {
    PictureRef ref = pictures_->picture(name);
    // A picture in the shared layers passes texture 0 and its layer number; one with a texture of
    // its own has a negative layer, which is what addQuad() tests to ask for a binding.
    addQuad({center.x - size.x / 2, center.y - size.y / 2}, size, {0, 0}, {1, 1}, color,
            UiMode::Picture, float(ref.layer), ref.layer >= 0 ? 0 : ref.texture);
}

void OverlayGeometry::addRounded(Vec2 center, Vec2 size, const Color& color, float radius,
                                 float softness) {
    addQuad({center.x - size.x / 2, center.y - size.y / 2}, size, {0, 0}, {0, 0}, color,
            UiMode::Rounded, -1, 0, radius, softness);
}

void OverlayGeometry::addText(const engine::GameObject& o, Vec2 offset, float alpha) {
    auto* text = o.getComponent<engine::Text>();
    if (!text || !text->enabled() || text->text.empty() || !fonts_.atlas) return;
    Color color = withAlpha(text->color, alpha);
    if (color.a <= 0) return;
    engine::Vec3 scale = o.lossyScale();
    // The absolute value keeps the size positive under a mirrored scale.
    float px = text->fontSize * std::abs(scale.y);
    if (px < 1) return;
    // The weight goes with the text's own size, not the screen's scale: a label looks the same
    // in every window.
    int slot = (fonts_.bold && fonts_.bold->valid() && text->fontSize >= fonts_.boldFrom) ? 1 : 0;
    // An unusable bold font leaves slot at 0, so large texts fall back to the regular one.
    const Font* font = slot == 1 ? fonts_.bold : fonts_.regular;
    if (!font || !font->valid()) return;

    // Without a rect the box stays empty and the text is laid out from the object's position
    // itself.
    Vec2 center, box{0, 0};
    if (auto* rect = o.getComponent<engine::OverlayRect>()) {
        center = rect->screenCenter();
        box = rect->screenSize();
    } else {
        engine::Vec3 p = o.position();
        center = {p.x, p.y};
    }
    Vec2 topLeft{center.x + offset.x - box.x / 2, center.y + offset.y - box.y / 2};
    TextLayout layout = layoutText(*font, text->text, px, box, text->align);
    // Glyph sizes and bearings are in atlas pixels at kFieldPx; k brings them to the wanted size,
    // and inv turns atlas pixels into 0 to 1 texture coordinates.
    const float k = px / GlyphAtlas::kFieldPx;
    const float inv = 1.0f / float(GlyphAtlas::kSize);
    for (const PlacedGlyph& placed : layout.glyphs) {
        const GlyphAtlas::Glyph& g = fonts_.atlas->glyph(slot, *font, placed.glyph);
        // A glyph without ink, such as a space, needs no quad.
        if (!g.ink) continue;
        Vec2 corner{topLeft.x + placed.x + g.left * k, topLeft.y + placed.y + g.top * k};
        addQuad(
            corner, {float(g.width) * k, float(g.height) * k}, {float(g.x) * inv, float(g.y) * inv},
            {float(g.x + g.width) * inv, float(g.y + g.height) * inv}, color, UiMode::Text, -1, 0);
    }
}

void OverlayGeometry::addQuad(Vec2 topLeft, Vec2 size, Vec2 uv0, Vec2 uv1, const Color& color,
                              UiMode mode, float layer, unsigned texture, float radius,
                              float softness) {
    // Batching: only a picture with its own texture needs a particular binding.
    bool needsTexture = mode == UiMode::Picture && layer < 0;
    // A batch starts without a texture and takes on that of the first picture needing one. A
    // rectangle, picture A, text, A again and then picture B make two batches: the first four
    // quads with A, then B.
    if (batches_.empty() ||
        (needsTexture && batches_.back().texture != 0 && batches_.back().texture != texture)) {
        batches_.push_back({needsTexture ? texture : 0, std::uint32_t(indices_.size()), 0});
    } else if (needsTexture) {
        batches_.back().texture = texture;
    }

    auto base = std::uint32_t(vertices_.size());
    const float half[2] = {size.x / 2, size.y / 2};
    for (int k = 0; k < 4; ++k) {
        // The corners run top left, top right, bottom right, bottom left, the order the indices
        // below rely on.
        float fx = (k == 1 || k == 2) ? 1.0f : 0.0f;
        float fy = (k >= 2) ? 1.0f : 0.0f;
        UiVertex v{};
        v.position[0] = topLeft.x + size.x * fx;
        v.position[1] = topLeft.y + size.y * fy;
        v.uv[0] = uv0.x + (uv1.x - uv0.x) * fx;
        v.uv[1] = uv0.y + (uv1.y - uv0.y) * fy;
        v.color[0] = color.r;
        v.color[1] = color.g;
        v.color[2] = color.b;
        v.color[3] = std::clamp(color.a, 0.0f, 1.0f);
        // Mode and layer are the same at all four corners, so interpolation leaves them constant
        // across the quad.
        v.mode[0] = float(int(mode));
        v.mode[1] = layer;
        v.shape[0] = (fx - 0.5f) * size.x;
        v.shape[1] = (fy - 0.5f) * size.y;
        v.shape[2] = half[0];
        v.shape[3] = half[1];
        // A radius beyond half the shorter side would make the corners overlap: 18 on a 20 by 100
        // rectangle becomes 10.
        v.corner[0] = std::min(radius, std::min(half[0], half[1]));
        v.corner[1] = softness;
        vertices_.push_back(v);
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2. The renderer steps through the
    // indices six at a time, so each quad must add exactly six.
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    batches_.back().indexCount += 6;
}

}  // namespace gl
