#pragma once
// Keeps an overlay object at its place in its parent's rectangle when that rectangle changes
// size: a point of the parent's rectangle, (0, 0) its top-left corner and (1, 1) its bottom
// right, and an offset from that point in the parent's units. A bar anchored to the top stays at
// the top of any window; a control anchored at the middle stays in the middle.
//
// A parent wider than tall may use a placement of its own (a landscape window has room beside
// the content, where a portrait one has it above and below). Stretching makes the object's
// rectangle a fraction of its parent's along an axis (1: as wide or tall as the parent), as a
// background or a bar across the screen does.
//
// The anchor applies itself when it is enabled, and again whenever the canvas above it is laid
// out anew (CanvasScaler); nothing is done in the frames between.

#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

struct Placement {
    Vec2 point{0.5f, 0.5f};  // in the parent's rectangle
    Vec2 offset{};           // from that point, in the parent's units
};

class Anchor : public Cloneable<Anchor> {
  public:
    Placement placement;
    std::optional<Placement> landscape;  // used while the parent is wider than tall
    Vec2 stretch{};                      // fraction of the parent's size; 0 keeps the own size

    // Places the object (and sizes it, where it stretches) in its parent's rectangle as it is
    // now. Does nothing under a parent without a rectangle.
    void apply();
    void onEnable() override { apply(); }
};

}  // namespace engine
