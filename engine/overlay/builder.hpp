#pragma once
// Shorthands for building overlay trees in code: scenes are built by their subsystems with these.
//
// Each builder takes one definition, written with designated initialisers, and returns the new
// object (never null); its components are reached from it. What a definition leaves out starts
// as the component it sets would: white, no picture, no text, a 32-pixel font, a 100 × 100
// rectangle at the parent's centre. A canvas is the root of its tree, so it is built in a world;
// everything else is built under a parent and joins the parent's world.

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"

namespace engine::overlay {

struct CanvasDef {
    std::string name = {};
    int sortOrder = 0;  // canvases with a higher order draw on top
};

// An empty rectangle at `center`, local to the parent.
struct RectDef {
    GameObject* parent = nullptr;
    std::string name = {};
    Vec2 center = {};
    Vec2 size = {100, 100};
};

struct ImageDef {
    GameObject* parent = nullptr;
    std::string name = {};
    Vec2 center = {};
    Vec2 size = {100, 100};
    Color color = {};
    std::string picture = {};  // none: a plain colour
};

struct TextDef {
    GameObject* parent = nullptr;
    std::string name = {};
    Vec2 center = {};
    Vec2 size = {100, 100};
    std::string text = {};
    float fontSize = 32;  // pixels
    Color color = {};
};

// A button is an image with a Button; a label, when it has one, is a text child named "Text"
// filling it.
struct ButtonDef {
    GameObject* parent = nullptr;
    std::string name = {};
    Vec2 center = {};
    Vec2 size = {100, 100};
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

}  // namespace engine::overlay
