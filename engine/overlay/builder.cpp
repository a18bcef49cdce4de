#include "engine/overlay/builder.hpp"

#include <utility>

#include "engine/core/errors.hpp"

namespace engine::overlay {

GameObject* canvas(World& world, CanvasDef def) {
    GameObject* o = world.createObject(std::move(def.name));
    o->addComponent<Canvas>()->sortOrder = def.sortOrder;
    return o;
}

GameObject* rect(RectDef def) {
    // Without a parent there is no world to build in; a root is a canvas.
    if (!def.parent) throw MissingReference("parent of overlay object \"" + def.name + "\"");
    GameObject* o = def.parent->world().createObject(std::move(def.name), def.parent);
    o->setLocalPosition({def.center.x, def.center.y, 0});
    o->addComponent<OverlayRect>()->size = def.size;
    return o;
}

GameObject* image(ImageDef def) {
    GameObject* o = rect({.parent = def.parent,
                          .name = std::move(def.name),
                          .center = def.center,
                          .size = def.size});
    auto* img = o->addComponent<Image>();
    img->color = def.color;
    img->picture = std::move(def.picture);
    return o;
}

GameObject* text(TextDef def) {
    GameObject* o = rect({.parent = def.parent,
                          .name = std::move(def.name),
                          .center = def.center,
                          .size = def.size});
    auto* t = o->addComponent<Text>();
    t->text = std::move(def.text);
    t->fontSize = def.fontSize;
    t->color = def.color;
    return o;
}

GameObject* button(ButtonDef def) {
    GameObject* o = image({.parent = def.parent,
                           .name = std::move(def.name),
                           .center = def.center,
                           .size = def.size,
                           .color = def.color,
                           .picture = std::move(def.picture)});
    auto* b = o->addComponent<Button>();
    if (def.onClick) b->addClickAction(std::move(def.onClick));
    if (!def.text.empty())
        text({.parent = o,
              .name = "Text",
              .size = def.size,
              .text = std::move(def.text),
              .fontSize = def.fontSize,
              .color = def.textColor});
    return o;
}

}  // namespace engine::overlay
