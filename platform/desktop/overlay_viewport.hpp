#pragma once
// Where the overlay sits in the window. Scenes lay their overlay out for the screen size the
// device reported when they were built (the layout size); if the window changes size in the
// middle of a scene, the layout is scaled uniformly to fit the window and centred, and pointer
// positions are mapped back into layout pixels, so what is drawn and what is touched agree.
// The drawable may have more pixels than the window (high-density screens).

#include "engine/core/math.hpp"

namespace desktop {

struct OverlayViewport {
    engine::Vec2 layout{540, 960};    // overlay pixels the scene was built for
    engine::Vec2 window{540, 960};    // the window, in window coordinates (pointer events)
    engine::Vec2 drawable{540, 960};  // the GL surface, in pixels

    // Drawable pixels per layout pixel.
    float scale() const;
    // Where the layout's top-left corner lands in the drawable.
    engine::Vec2 offset() const;
    // A pointer position in window coordinates to layout pixels.
    engine::Vec2 toLayout(engine::Vec2 windowPoint) const;
    // A layout position to drawable pixels (origin top left).
    engine::Vec2 toDrawable(engine::Vec2 layoutPoint) const;
};

}  // namespace desktop
