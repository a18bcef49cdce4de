// Canvases that fit the screen: the scale and size they take for each screen, where anchored
// objects land, and that a new screen size lays them out anew, in the middle of a scene, and
// costs nothing in the frames when the size stays.

#include <gtest/gtest.h>

#include "engine/overlay/builder.hpp"
#include "engine/overlay/canvas_scaler.hpp"
#include "engine/overlay/event_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

namespace ov = engine::overlay;
using engine::Vec2;

class FittedCanvas : public ::testing::Test {
  protected:
    // A canvas with a full-screen background, a bar across the top, a button in each bottom
    // corner (the left one moving to the middle of the left edge on a landscape screen) and a
    // panel in the middle.
    void build() {
        engine::World& w = rt.world();
        canvas = ov::canvas(w, {.name = "Canvas", .fitScreen = true});
        ov::image({.parent = canvas, .name = "Background", .place = {.stretch = {1, 1}}});
        ov::image(
            {.parent = canvas,
             .name = "Bar",
             .place = {
                 .anchor = ov::kTop, .center = {0, 40}, .size = {10, 80}, .stretch = {1, 0}}});
        engine::GameObject* left = ov::button(
            {.parent = canvas,
             .name = "Left",
             .place = {.anchor = ov::kBottomLeft, .center = {60, -50}, .size = {100, 80}}});
        ov::whenLandscape(left, ov::kLeft, {60, 0});
        ov::button(
            {.parent = canvas,
             .name = "Right",
             .place = {.anchor = ov::kBottomRight, .center = {-60, -50}, .size = {100, 80}}});
        ov::image(
            {.parent = canvas, .name = "Panel", .place = {.center = {0, 30}, .size = {200, 100}}});
        scaler = canvas->getComponent<engine::CanvasScaler>();
        scaler->subscribeResized([this] { ++relayouts; });
    }
    void resize(int width, int height) {
        platform.device().setScreenSize(width, height);
        rt.frame(1.0 / 60);
    }
    // Screen pixels of a named object: its centre and size.
    std::pair<Vec2, Vec2> onScreen(const char* name) {
        auto* r = rt.world().find(name)->getComponent<engine::OverlayRect>();
        return {r->screenCenter(), r->screenSize()};
    }

    headless::HeadlessPlatform platform;
    engine::Runtime rt{platform.services(), {}};
    engine::GameObject* canvas = nullptr;
    engine::CanvasScaler* scaler = nullptr;
    int relayouts = 0;
};

TEST_F(FittedCanvas, KeepsTheReferenceProportionsAndItsAnchorsInEveryScreen) {
    struct Case {
        int width, height;
        float scale;
        Vec2 size;  // the canvas in its own units
        Vec2 left;  // where the left button's centre lands, in screen pixels
    } cases[] = {
        {540, 960, 1, {540, 960}, {60, 910}},
        {360, 640, 2.0f / 3, {540, 960}, {40, 640 - 50 * 2.0f / 3}},
        {270, 960, 0.5f, {540, 1920}, {30, 935}},  // narrow: taller than the reference
        {1920, 1080, 1.125f, {1920 / 1.125f, 960}, {67.5f, 540}},  // landscape: the left edge
    };
    for (const Case& c : cases) {
        platform.device().setScreenSize(c.width, c.height);
        if (!canvas) build();
        rt.frame(1.0 / 60);
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_FLOAT_EQ(scaler->scale(), c.scale) << at;
        EXPECT_NEAR(scaler->size().x, c.size.x, 0.01f) << at;
        EXPECT_NEAR(scaler->size().y, c.size.y, 0.01f) << at;
        auto [background, backgroundSize] = onScreen("Background");
        EXPECT_NEAR(backgroundSize.x, c.width, 0.01f) << at;
        EXPECT_NEAR(backgroundSize.y, c.height, 0.01f) << at;
        auto [bar, barSize] = onScreen("Bar");
        EXPECT_NEAR(bar.y - barSize.y / 2, 0, 0.01f) << at << ": the bar sits at the top";
        EXPECT_NEAR(barSize.x, c.width, 0.01f) << at << ": and spans the width";
        auto [left, leftSize] = onScreen("Left");
        EXPECT_NEAR(left.x, c.left.x, 0.01f) << at;
        EXPECT_NEAR(left.y, c.left.y, 0.01f) << at;
        EXPECT_NEAR(leftSize.x, 100 * c.scale, 0.01f) << at;
        auto [right, rightSize] = onScreen("Right");
        EXPECT_NEAR(right.x + rightSize.x / 2, c.width - 10 * c.scale, 0.01f) << at;
        EXPECT_NEAR(right.y + rightSize.y / 2, c.height - 10 * c.scale, 0.01f) << at;
        auto [panel, panelSize] = onScreen("Panel");
        EXPECT_NEAR(panel.x, c.width / 2.0f, 0.01f) << at;
        EXPECT_NEAR(panel.y, c.height / 2.0f + 30 * c.scale, 0.01f) << at;
        // A touch finds a control where it is drawn.
        EXPECT_EQ(engine::EventSystem::hitTest(rt.world(), left)->name(), "Left") << at;
    }
}

TEST_F(FittedCanvas, IsLaidOutAnewOnlyWhenTheScreenChangesSize) {
    build();
    rt.frame(1.0 / 60);
    int before = relayouts;
    for (int i = 0; i < 10; ++i) rt.frame(1.0 / 60);
    EXPECT_EQ(relayouts, before) << "the same screen: nothing to do";
    resize(960, 540);
    EXPECT_EQ(relayouts, before + 1);
    EXPECT_NEAR(onScreen("Right").first.x, 960 - 60 * 0.5625f, 0.01f);
    // An object added since is placed when it is enabled, and kept in place from then on.
    ov::button({.parent = canvas,
                .name = "Late",
                .place = {.anchor = ov::kTopRight, .center = {-50, 50}, .size = {100, 100}}});
    EXPECT_NEAR(onScreen("Late").first.x, 960 - 50 * 0.5625f, 0.01f);
    resize(540, 960);
    EXPECT_NEAR(onScreen("Late").first.x, 540 - 50, 0.01f);
    EXPECT_EQ(relayouts, before + 2);
}

TEST(CanvasWithoutFit, StaysInScreenPixels) {
    headless::HeadlessPlatform platform;
    engine::Runtime rt{platform.services(), {}};
    engine::GameObject* c = ov::canvas(rt.world(), {.name = "Canvas"});
    ov::button({.parent = c, .name = "B", .place = {.center = {100, 200}, .size = {50, 50}}});
    platform.device().setScreenSize(1920, 1080);
    rt.frame(1.0 / 60);
    auto* r = rt.world().find("B")->getComponent<engine::OverlayRect>();
    EXPECT_EQ(r->screenCenter(), (Vec2{100, 200}));
    EXPECT_EQ(r->screenSize(), (Vec2{50, 50}));
}

}  // namespace
