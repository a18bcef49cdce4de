#pragma once
// Where the overlay sits in a drawing target. The overlay is laid out in screen pixels of the
// layout size: in the window that is the window itself (the game lays its canvases out anew
// when the window changes size), and the drawable may have more pixels than it (high-density
// screens). A target of another size than the layout (an offscreen frame for a benchmark) gets
// the layout scaled uniformly to fit and centred, and pointer positions are mapped back into
// layout pixels, so what is drawn and what is touched agree.

#include "engine/core/math.hpp"

namespace gl {

struct OverlayViewport {
    engine::Vec2 layout{540, 960};    // the screen size the overlay is laid out for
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

}  // namespace gl
