#pragma once
// Shorthands for building overlay trees in code: scenes are built by their subsystems with these.
//
// Each builder takes one definition, written with designated initialisers, and returns the new
// object (never null); its components are reached from it. What a definition leaves out starts
// as the component it sets would: white, no picture, no text, a 32-unit font, a 100 × 100
// rectangle at the parent's centre. A canvas is the root of its tree, so it is built in a world;
// everything else is built under a parent and joins the parent's world.
//
// A canvas that fits the screen is laid out in canvas units (CanvasScaler). Under it, `center`
// is measured from the `anchor` point of the parent's rectangle, and `stretch` sizes an object
// as a fraction of its parent; an object given either keeps that place when the window changes
// (an Anchor). Placements for a landscape parent are added with whenLandscape().

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/overlay/anchor.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"

namespace engine::overlay {

// Points of a parent's rectangle to anchor at.
inline constexpr Vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0};
inline constexpr Vec2 kLeft{0, 0.5f}, kCentre{0.5f, 0.5f}, kRight{1, 0.5f};
inline constexpr Vec2 kBottomLeft{0, 1}, kBottom{0.5f, 1}, kBottomRight{1, 1};

struct CanvasDef {
    std::string name = {};
    int sortOrder = 0;       // canvases with a higher order draw on top
    bool fitScreen = false;  // laid out in the reference resolution and scaled to the screen
};

// Where an object sits in its parent and how large it is: `center` from the parent's `anchor`
// point, `size` in canvas units, or `stretch` as a fraction of the parent's size along an axis
// (0 on an axis: `size` there).
struct Place {
    Vec2 anchor = kCentre;
    Vec2 center = {};
    Vec2 size = {100, 100};
    Vec2 stretch = {};
};

// An empty rectangle.
struct RectDef {
    GameObject* parent = nullptr;
    std::string name = {};
    Place place = {};
};

struct ImageDef {
    GameObject* parent = nullptr;
    std::string name = {};
    Place place = {};
    Color color = {};
    std::string picture = {};  // none: a plain colour
    bool blocksTouches = false;
};

struct TextDef {
    GameObject* parent = nullptr;
    std::string name = {};
    Place place = {};
    std::string text = {};
    float fontSize = 32;  // canvas units
    Color color = {};
};

// A button is an image with a Button; a label, when it has one, is a text child named "Text"
// filling it.
struct ButtonDef {
    GameObject* parent = nullptr;
    std::string name = {};
    Place place = {};
    Color color = {};
    std::string picture = {};
    std::string text = {};  // none: no label
    float fontSize = 32;
    Color textColor = {};
    Button::Action onClick = {};
};

GameObject* canvas(World& world, CanvasDef def);
GameObject* rect(RectDef def);
GameObject* image(ImageDef def);
GameObject* text(TextDef def);
GameObject* button(ButtonDef def);

// Where `object` goes while its parent is wider than tall: `center` from the `anchor` point.
void whenLandscape(GameObject* object, Vec2 anchor, Vec2 center);

}  // namespace engine::overlay
