#pragma once
// Layouts place the active children of their object. They run once per frame before drawing
// (and before touches are hit-tested), so children added in a frame are placed by the next.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class World;

// A grid filled row by row from the top left, centred on the object.
class GridLayout : public Cloneable<GridLayout> {
  public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{10, 10};
    int columns = 3;

    void apply();
    void onEnable() override;
    void onDisable() override;
};

// Runs every layout of the world.
void applyLayouts(World& world);

}  // namespace engine
