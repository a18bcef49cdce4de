#pragma once
// Shorthands for building overlay trees in code: scenes are built by their subsystems with these.

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"

namespace engine::overlay {

inline GameObject* canvas(World& w, std::string name, int sortOrder = 0) {
    GameObject* o = w.createObject(std::move(name));
    o->addComponent<Canvas>()->sortOrder = sortOrder;
    return o;
}

// An empty rectangle at `center` (local to the parent) of the given size.
inline GameObject* rect(World& w, GameObject* parent, std::string name, Vec2 center, Vec2 size) {
    GameObject* o = w.createObject(std::move(name), parent);
    o->setLocalPosition({center.x, center.y, 0});
    o->addComponent<OverlayRect>()->size = size;
    return o;
}

inline Image* image(World& w, GameObject* parent, std::string name, Vec2 center, Vec2 size,
                    Color color, std::string picture = {}) {
    GameObject* o = rect(w, parent, std::move(name), center, size);
    auto* img = o->addComponent<Image>();
    img->color = color;
    img->picture = std::move(picture);
    return img;
}

inline Text* text(World& w, GameObject* parent, std::string name, Vec2 center, Vec2 size,
                  std::string content, float fontSize, Color color = {1, 1, 1, 1}) {
    GameObject* o = rect(w, parent, std::move(name), center, size);
    auto* t = o->addComponent<Text>();
    t->text = std::move(content);
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

// A button: a coloured (or pictured) rectangle with an optional label child named "Text".
inline Button* button(World& w, GameObject* parent, std::string name, Vec2 center, Vec2 size,
                      Color color, std::string label = {}, float fontSize = 30,
                      std::string picture = {}) {
    Image* img = image(w, parent, std::move(name), center, size, color, std::move(picture));
    GameObject& o = img->gameObject();
    auto* b = o.addComponent<Button>();
    if (!label.empty()) text(w, &o, "Text", {0, 0}, size, std::move(label), fontSize);
    return b;
}

}  // namespace engine::overlay
