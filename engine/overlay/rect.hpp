#pragma once
// The screen overlay. A Canvas marks the root of an overlay tree; objects under it are placed in
// screen pixels (x right, y down, origin at the top left), each object's position being the
// centre of its OverlayRect. A canvas that fits the screen (CanvasScaler) is itself placed and
// scaled, so its tree is laid out in canvas units and its objects' world positions are still
// screen pixels. Draw order is the tree's pre-order: later draws on top.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render.hpp"

namespace engine {

class Canvas : public Cloneable<Canvas> {
  public:
    int sortOrder = 0;  // canvases with a higher order draw on top
};

class OverlayRect : public Cloneable<OverlayRect> {
  public:
    Vec2 size{100, 100};

    float width() const { return size.x; }
    float height() const { return size.y; }
    // The rectangle on screen: centre from the object's position, extent scaled by its scale.
    Vec2 screenCenter() const;
    Vec2 screenSize() const;
    bool contains(Vec2 screenPoint) const;
};

}  // namespace engine
