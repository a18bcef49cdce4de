/*
 * Builds overlay objects from definitions, each builder on top of a simpler one: image() and
 * text() start from rect(), and button() starts from image() and adds a text() child. rect()
 * therefore settles parent, position, size and anchoring for all of them, while canvas() makes the
 * root they hang under. whenLandscape() adds a second placement to an object already built.
 */
#include "engine/overlay/builder.hpp"

#include <utility>

#include "engine/core/errors.hpp"
#include "engine/overlay/canvas_scaler.hpp"

namespace engine::overlay {

GameObject* canvas(World& world, CanvasDef def) {
    GameObject* o = world.createObject(std::move(def.name));
    o->addComponent<Canvas>()->sortOrder = def.sortOrder;
    // Without fitScreen the canvas gets no OverlayRect here, and an Anchor does nothing under a
    // parent that has no rectangle.
    if (def.fitScreen) {
        o->addComponent<OverlayRect>()->size = CanvasScaler::kReferenceResolution;
        o->addComponent<CanvasScaler>();
    }
    return o;
}

GameObject* rect(RectDef def) {
    // Without a parent there is no world to build in; a root is a canvas.
    if (!def.parent) throw MissingReference("parent of overlay object \"" + def.name + "\"");
    GameObject* o = def.parent->world().createObject(std::move(def.name), def.parent);
    const Place& place = def.place;
    o->setLocalPosition({place.center.x, place.center.y, 0});
    o->addComponent<OverlayRect>()->size = place.size;
    // An unstretched object at the parent's centre needs no Anchor: its local position is already
    // measured from there, so a center of {0, 40} stays right at any parent size.
    if (!(place.anchor == kCentre) || place.stretch.x > 0 || place.stretch.y > 0) {
        // Outside a build batch the anchor is enabled as it is added, before it knows where
        // to go: place the object once it does.
        auto* anchor = o->addComponent<Anchor>();
        anchor->placement = {place.anchor, place.center};
        anchor->stretch = place.stretch;
        anchor->apply();
    }
    return o;
}

GameObject* image(ImageDef def) {
    GameObject* o = rect({.parent = def.parent, .name = std::move(def.name), .place = def.place});
    auto* img = o->addComponent<Image>();
    img->color = def.color;
    img->picture = std::move(def.picture);
    img->blocksTouches = def.blocksTouches;
    return o;
}

GameObject* text(TextDef def) {
    GameObject* o = rect({.parent = def.parent, .name = std::move(def.name), .place = def.place});
    auto* t = o->addComponent<Text>();
    t->text = std::move(def.text);
    t->fontSize = def.fontSize;
    t->color = def.color;
    return o;
}

GameObject* button(ButtonDef def) {
    // The name and picture are moved out of the definition, but place is copied because the label
    // below still reads its size.
    GameObject* o = image({.parent = def.parent,
                           .name = std::move(def.name),
                           .place = def.place,
                           .color = def.color,
                           .picture = std::move(def.picture)});
    auto* b = o->addComponent<Button>();
    // An empty action is not registered, so a button without onClick has no click action from
    // here.
    if (def.onClick) b->addClickAction(std::move(def.onClick));
    if (!def.text.empty())
        text({.parent = o,
              .name = "Text",
              .place = {.size = def.place.size},
              .text = std::move(def.text),
              .fontSize = def.fontSize,
              .color = def.textColor});
    return o;
}

void whenLandscape(GameObject* object, Vec2 anchor, Vec2 center) {
    if (!object) return;
    auto* a = object->getComponent<Anchor>();
    if (!a) {
        // Until now at the parent's centre.
        Vec3 p = object->localPosition();
        a = object->addComponent<Anchor>();
        // The present position becomes the offset from the centre, so the object keeps its place
        // while the parent is not wider than tall: one at {30, -10} stays at {30, -10}.
        a->placement = {kCentre, {p.x, p.y}};
    }
    // An Anchor that was already there keeps its ordinary placement and stretch; only the
    // landscape placement is set or replaced, and apply() shows it at once if the parent is wide
    // now.
    a->landscape = Placement{anchor, center};
    a->apply();
}

}  // namespace engine::overlay
