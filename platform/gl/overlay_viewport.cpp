/*
 * Fits the layout into the drawable with one uniform scale and a centring offset, which both point
 * mappings share so that they stay inverses.
 */
#include "platform/gl/overlay_viewport.hpp"

#include <algorithm>

namespace gl {

float OverlayViewport::scale() const {
    if (layout.x <= 0 || layout.y <= 0) return 1;
    // A 540 by 960 layout in a 1080 by 1080 drawable gets min(2, 1.125) = 1.125, leaving 236.25
    // pixels at each side.
    return std::min(drawable.x / layout.x, drawable.y / layout.y);
}

engine::Vec2 OverlayViewport::offset() const {
    float s = scale();
    return {(drawable.x - layout.x * s) / 2, (drawable.y - layout.y * s) / 2};
}

engine::Vec2 OverlayViewport::toLayout(engine::Vec2 p) const {
    float dx = window.x > 0 ? drawable.x / window.x : 1;
    float dy = window.y > 0 ? drawable.y / window.y : 1;
    engine::Vec2 o = offset();
    float s = scale();
    return {(p.x * dx - o.x) / s, (p.y * dy - o.y) / s};
}

engine::Vec2 OverlayViewport::toDrawable(engine::Vec2 p) const {
    engine::Vec2 o = offset();
    float s = scale();
    return {o.x + p.x * s, o.y + p.y * s};
}

}  // namespace gl
