#include "engine/overlay/layout.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace {
// The enabled layouts, so the per-frame pass does not search the whole world for them.
std::vector<GridLayout*>& enabledLayouts() {
    static std::vector<GridLayout*> layouts;
    return layouts;
}
}  // namespace

void GridLayout::onEnable() {
    enabledLayouts().push_back(this);
}
void GridLayout::onDisable() {
    std::erase(enabledLayouts(), this);
}

void GridLayout::apply() {
    GameObject& o = gameObject();
    std::vector<GameObject*> items;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (GameObject* c = o.child(i); c && c->activeSelf()) items.push_back(c);
    if (items.empty()) return;
    int cols = std::max(1, columns);
    int rows = int((items.size() + cols - 1) / cols);
    int usedCols = std::min<int>(cols, int(items.size()));
    float totalW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    float totalH = rows * cellSize.y + (rows - 1) * spacing.y;
    for (std::size_t i = 0; i < items.size(); ++i) {
        int r = int(i) / cols, c = int(i) % cols;
        Vec3 p{-totalW / 2 + cellSize.x / 2 + c * (cellSize.x + spacing.x),
               -totalH / 2 + cellSize.y / 2 + r * (cellSize.y + spacing.y), 0};
        if (!(items[i]->localPosition() == p)) items[i]->setLocalPosition(p);
    }
}

void applyLayouts(World& world) {
    // A layout may add or remove others while it runs: walk a copy.
    std::vector<GridLayout*> layouts = enabledLayouts();
    for (GridLayout* g : layouts)
        if (&g->gameObject().world() == &world) g->apply();
}

}  // namespace engine
