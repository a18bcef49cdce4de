/*
 * Derives a rectangle's screen extent from its object's world position and scale, and tests points
 * against it without regard to rotation.
 */
#include "engine/overlay/rect.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"

namespace engine {

Vec2 OverlayRect::screenCenter() const {
    Vec3 p = gameObject().position();
    return {p.x, p.y};
}

Vec2 OverlayRect::screenSize() const {
    Vec3 s = gameObject().lossyScale();
    // Mirrored objects have a negative scale, but contains() needs positive extents.
    return {size.x * std::abs(s.x), size.y * std::abs(s.y)};
}

bool OverlayRect::contains(Vec2 point) const {
    Vec2 c = screenCenter();
    Vec2 s = screenSize();
    return std::abs(point.x - c.x) <= s.x / 2 && std::abs(point.y - c.y) <= s.y / 2;
}

}  // namespace engine
