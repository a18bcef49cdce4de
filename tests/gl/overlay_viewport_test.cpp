/*
 * Checks that drawing and pointer input agree on where a layout point lies, by comparing scale and
 * offset for several screen shapes and sending one point out to the drawable and back.
 */
#include "platform/gl/overlay_viewport.hpp"

#include <gtest/gtest.h>

namespace gl {
namespace {

TEST(OverlayViewport, MapsPointersAndDrawingConsistently) {
    struct Case {
        const char* what;
        engine::Vec2 layout, window, drawable;
        // Drawable pixels per layout unit, the smaller axis ratio so that the whole layout fits:
        // min(1920/540, 1080/960) = 1.125.
        float scale;
        // Half the drawable space left over on each axis: (1920 - 540 * 1.125) / 2 = 656.25.
        engine::Vec2 offset;
    } cases[] = {
        {"as built", {540, 960}, {540, 960}, {540, 960}, 1, {0, 0}},
        {"high density", {540, 960}, {540, 960}, {1080, 1920}, 2, {0, 0}},
        {"full screen, landscape", {540, 960}, {1920, 1080}, {1920, 1080}, 1.125f, {656.25f, 0}},
        {"narrower", {540, 960}, {270, 960}, {270, 960}, 0.5f, {0, 240}},
    };
    for (const Case& c : cases) {
        OverlayViewport v{c.layout, c.window, c.drawable};
        EXPECT_FLOAT_EQ(v.scale(), c.scale) << c.what;
        EXPECT_FLOAT_EQ(v.offset().x, c.offset.x) << c.what;
        EXPECT_FLOAT_EQ(v.offset().y, c.offset.y) << c.what;
        // A point drawn at layout p is touched at p: drawable back to window, then to layout.
        engine::Vec2 p{100, 700};
        engine::Vec2 d = v.toDrawable(p);
        // At high density d is (200, 1400) and w is (100, 700), as pointers arrive in window
        // units.
        engine::Vec2 w{d.x * c.window.x / c.drawable.x, d.y * c.window.y / c.drawable.y};
        engine::Vec2 back = v.toLayout(w);
        EXPECT_NEAR(back.x, p.x, 1e-3) << c.what;
        EXPECT_NEAR(back.y, p.y, 1e-3) << c.what;
    }
}

}  // namespace
}  // namespace gl
