/*
 * Turns an anchor point and an offset into a position local to the parent's centre, and sizes the
 * object along the axes it stretches.
 */
#include "engine/overlay/anchor.hpp"

#include "engine/core/game_object.hpp"
#include "engine/overlay/rect.hpp"

namespace engine {

void Anchor::apply() {
    GameObject* parent = gameObject().parent();
    auto* frame = parent ? parent->getComponent<OverlayRect>() : nullptr;
    if (!frame) return;
    const Vec2 size = frame->size;
    // A square parent uses placement. In an 800 by 600 parent, point (1, 0) with offset (-50, 20)
    // gives x = 0.5 * 800 - 50 = 350 and y = -0.5 * 600 + 20 = -280.
    const Placement& p = landscape && size.x > size.y ? *landscape : placement;
    // Positions are local to the parent's centre.
    Vec3 at{(p.point.x - 0.5f) * size.x + p.offset.x, (p.point.y - 0.5f) * size.y + p.offset.y,
            gameObject().localPosition().z};
    if (!(gameObject().localPosition() == at)) gameObject().setLocalPosition(at);
    if (stretch.x > 0 || stretch.y > 0)
        if (auto* own = gameObject().getComponent<OverlayRect>()) {
            if (stretch.x > 0) own->size.x = size.x * stretch.x;
            if (stretch.y > 0) own->size.y = size.y * stretch.y;
        }
}

}  // namespace engine
