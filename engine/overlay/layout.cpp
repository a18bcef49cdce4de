/*
 * Computes child positions for grids, rows and columns, relative to the object that holds them.
 * Enabled layouts register with the runtime's list, and its pass runs each in turn and clears its
 * rebuild request. Inactive children take no cell and no room, so the others close up.
 */
#include "engine/overlay/layout.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {
namespace {

std::vector<GameObject*> activeChildren(GameObject& o) {
    std::vector<GameObject*> items;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (GameObject* c = o.child(i); c && c->activeSelf()) items.push_back(c);
    return items;
}

// Items already in place are not written to, so a pass that changes nothing leaves their
// transforms alone.
void place(GameObject& o, const Vec3& p) {
    if (!(o.localPosition() == p)) o.setLocalPosition(p);
}

}  // namespace

void LayoutGroup::onEnable() {
    runtime().layouts().add(this);
    rebuildRequested_ = true;
}
void LayoutGroup::onDisable() {
    runtime().layouts().remove(this);
}

void GridLayout::apply() {
    std::vector<GameObject*> items = activeChildren(gameObject());
    if (items.empty()) return;
    int cols = std::max(1, columns);
    // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = int((items.size() + cols - 1) / cols);
    // A single short row is centred by the columns it fills, not by `columns`.
    int usedCols = std::min<int>(cols, int(items.size()));
    float totalW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    float totalH = rows * cellSize.y + (rows - 1) * spacing.y;
    for (std::size_t i = 0; i < items.size(); ++i) {
        int r = int(i) / cols, c = int(i) % cols;
        // Three columns of 100 with spacing 10 are 320 wide, so the centres fall at -110, 0 and
        // 110.
        place(*items[i], {-totalW / 2 + cellSize.x / 2 + c * (cellSize.x + spacing.x),
                          -totalH / 2 + cellSize.y / 2 + r * (cellSize.y + spacing.y), 0});
    }
}

void LinearLayout::apply() {
    auto* rect = gameObject().getComponent<OverlayRect>();
    if (!rect) return;
    std::vector<GameObject*> items = activeChildren(gameObject());
    // Along the row (or column): from the leading edge plus its padding.
    float at = horizontal_ ? -rect->width() / 2 + paddingLeft : -rect->height() / 2 + paddingTop;
    // Across: centred between the paddings.
    float across =
        horizontal_ ? (paddingTop - paddingBottom) / 2 : (paddingLeft - paddingRight) / 2;
    for (GameObject* item : items) {
        auto* r = item->getComponent<OverlayRect>();
        Vec3 s = item->localScale();
        // An item without a rectangle counts as zero long but is still followed by the spacing.
        float extent = r ? (horizontal_ ? r->width() * s.x : r->height() * s.y) : 0;
        // In a row 300 wide with left padding 10, `at` starts at -140; an item 40 wide is centred
        // at -120, and with spacing 5 the next starts at -95.
        float centre = at + extent / 2;
        place(*item, horizontal_ ? Vec3{centre, across, 0} : Vec3{across, centre, 0});
        at += extent + spacing;
    }
}

void Layouts::remove(LayoutGroup* layout) {
    std::erase(enabled_, layout);
}

void Layouts::apply() {
    // A layout may add or remove others while it runs: walk a copy.
    std::vector<LayoutGroup*> layouts = enabled_;
    for (LayoutGroup* g : layouts) {
        g->apply();
        g->rebuildRequested_ = false;
    }
}

}  // namespace engine
