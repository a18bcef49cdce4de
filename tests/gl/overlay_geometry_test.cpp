/*
 * Builds small overlay scenes in a headless runtime and checks the geometry made from them: draw
 * order, batches, button looks, joystick knobs and group fading. Each test creates its canvases
 * and widgets in the fixture's world, sets their state, and only then calls build(), which walks
 * that world and asks the fake picture source for each picture it draws. Results are read back in
 * two ways: the list of names asked for shows what was drawn and in which order, and the vertices,
 * regrouped into quads, show places, sizes and colours.
 */
#include "platform/gl/overlay_geometry.hpp"

#include <gtest/gtest.h>

#include "engine/overlay/builder.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/overlay/overlay_group.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/gl/font.hpp"
#include "platform/gl/glyph_atlas.hpp"
#include "platform/headless/headless_platform.hpp"

namespace gl {
namespace {

namespace ov = engine::overlay;
using engine::Vec2;

// Pictures by name; "big..." ones stand for pictures with a texture of their own.
class FakePictures : public PictureSource {
  public:
    PictureRef picture(const std::string& name) override {
        // Recorded before either return, so the list keeps every request in order, repeats
        // included. A widget that is skipped leaves no entry.
        asked.push_back(name);
        // The texture number is 100 plus the name's length, so "big_background" (14 letters) gives
        // 114 and "big_win" (7) gives 107. Two big names of equal length would share a number and
        // could not show a batch split.
        if (name.rfind("big", 0) == 0) return {-1, unsigned(100 + name.size())};
        // Other pictures share texture 0 and differ in the first number, which starts at 1 because
        // the name has already been added.
        return {int(asked.size()), 0};
    }
    std::vector<std::string> asked;
};

// One drawn rectangle, rebuilt from its four vertices so that tests can compare centres and sizes
// instead of corners.
struct Quad {
    Vec2 center, size;
    engine::Color color;
    UiMode mode;
};

class OverlayGeometryTest : public ::testing::Test {
  protected:
    // The font loads here and not in a constructor because ASSERT_TRUE returns from its function,
    // and a fatal failure in SetUp keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(font.load(std::string(MAZE_SOURCE_ASSETS) + "/fonts/DejaVuSans.ttf"));
    }
    void build() { geometry.build(rt.world(), pictures, {&font, nullptr, atlas.get()}); }
    // Keeps the order of the vertex list, so an index into the result is also the place in the
    // draw order among quads of that mode.
    std::vector<Quad> quads(UiMode mode) const {
        std::vector<Quad> out;
        const auto& v = geometry.vertices();
        // Four vertices make a quad. Testing i + 3 also covers an empty list, where size() - 3
        // would wrap around.
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
            if (int(v[i].mode[0]) != int(mode)) continue;
            // Vertices 0 and 2 are opposite corners: (5, 5) and (15, 15) give centre (10, 10) and
            // size (10, 10). Mode and colour are taken from the first vertex alone.
            Vec2 a{v[i].position[0], v[i].position[1]},
                c{v[i + 2].position[0], v[i + 2].position[1]};
            out.push_back({{(a.x + c.x) / 2, (a.y + c.y) / 2},
                           {c.x - a.x, c.y - a.y},
                           {v[i].color[0], v[i].color[1], v[i].color[2], v[i].color[3]},
                           mode});
        }
        return out;
    }

    // Declaration order matters from here: the runtime takes its services from the platform, and w
    // refers to the runtime's world, so each must be constructed after the one it uses.
    headless::HeadlessPlatform platform;
    engine::Runtime rt{platform.services(), {}};
    engine::World& w = rt.world();
    Font font;
    std::unique_ptr<GlyphAtlas> atlas = std::make_unique<GlyphAtlas>();
    FakePictures pictures;
    OverlayGeometry geometry;
};

TEST_F(OverlayGeometryTest, DrawsCanvasesBySortOrderEachInPreOrder) {
    // Created first but sorted last, so creation order alone would give the wrong result.
    engine::GameObject* top = ov::canvas(w, {.name = "Top", .sortOrder = 5});
    ov::image({.parent = top,
               .name = "A",
               .place = {.center = {10, 10}, .size = {10, 10}},
               .picture = "a"});
    engine::GameObject* under = ov::canvas(w, {.name = "Under", .sortOrder = 0});
    engine::GameObject* b = ov::image({.parent = under,
                                       .name = "B",
                                       .place = {.center = {10, 10}, .size = {10, 10}},
                                       .picture = "b"});
    // A child of B: pre-order puts it after B and before B's later sibling D.
    ov::image({.parent = b, .name = "C", .place = {.size = {5, 5}}, .picture = "c"});
    ov::image({.parent = under, .name = "Hidden", .place = {.size = {5, 5}}, .picture = "hidden"})
        ->setActive(false);
    ov::image({.parent = under,
               .name = "Empty",
               .place = {.size = {0, 0}},
               .picture = "empty"});  // no size
    ov::image({.parent = under,
               .name = "Clear",
               .place = {.size = {5, 5}},
               .color = {1, 1, 1, 0},  // no alpha
               .picture = "clear"});
    // Here the object stays active and only its Image component is disabled, unlike Hidden, where
    // the whole object is inactive.
    ov::image({.parent = under, .name = "Off", .place = {.size = {5, 5}}, .picture = "off"})
        ->getComponent<engine::Image>()
        ->setEnabled(false);
    ov::image({.parent = under, .name = "D", .place = {.size = {5, 5}}, .picture = "d"});
    build();
    // Under (order 0) gives b, its child c, then d; Top (order 5) follows with a. The four skipped
    // images are never even asked for.
    EXPECT_EQ(pictures.asked, (std::vector<std::string>{"b", "c", "d", "a"}));
}

TEST_F(OverlayGeometryTest, OnlyPicturesWithTexturesOfTheirOwnSplitBatches) {
    engine::GameObject* c = ov::canvas(w, {.name = "Canvas"});
    auto picture = [c](const char* name, engine::Vec2 center, engine::Vec2 size, const char* file) {
        ov::image({.parent = c,
                   .name = name,
                   .place = {.center = center, .size = size},
                   .picture = file});
    };
    picture("Back", {270, 480}, {540, 960}, "big_background");
    picture("Icon", {50, 50}, {64, 64}, "icon");
    ov::text({.parent = c,
              .name = "Label",
              .place = {.center = {270, 100}, .size = {300, 60}},
              .text = "Nivel 3",
              .fontSize = 30});
    ov::image({.parent = c,
               .name = "Panel",
               .place = {.center = {270, 500}, .size = {300, 300}},
               .color = {0, 0, 0, 0.5f}});
    // Same texture as the batch already open, so it continues that batch even though shared
    // pictures, text and a plain panel were drawn in between.
    picture("Again", {270, 480}, {540, 960}, "big_background");
    picture("Lock", {50, 50}, {64, 64}, "lock");
    picture("Win", {270, 480}, {300, 300}, "big_win");
    build();
    // Texture 114 carries everything from Back to Lock; only "big_win", with 107, opens a second
    // batch.
    ASSERT_EQ(geometry.batches().size(), 2u);
    EXPECT_EQ(geometry.batches()[0].texture, 100 + std::string("big_background").size());
    EXPECT_EQ(geometry.batches()[1].texture, 100 + std::string("big_win").size());
    std::uint32_t drawn = 0;
    for (const UiBatch& b : geometry.batches()) drawn += b.indexCount;
    // The batches' index counts must add up to the whole index list, so a range lost or counted
    // twice at a split would show.
    EXPECT_EQ(drawn, geometry.indices().size());
}

// The label is a single letter, so each button yields one text quad and letters[i] belongs to the
// i-th button created.
TEST_F(OverlayGeometryTest, ButtonsLookNormalPressedAndDisabled) {
    engine::GameObject* c = ov::canvas(w, {.name = "Canvas"});
    auto button = [c](const char* name, float y) {
        return ov::button({.parent = c,
                           .name = name,
                           .place = {.center = {100, y}, .size = {200, 80}},
                           .text = "a",
                           .fontSize = 30})
            ->getComponent<engine::Button>();
    };
    engine::Button* normal = button("Normal", 100);
    engine::Button* pressed = button("Pressed", 300);
    engine::Button* disabled = button("Disabled", 500);
    pressed->setPressed(true);
    disabled->interactable = false;
    build();

    // Three button faces and one shadow, in creation order: the normal button's shadow, then the
    // normal, pressed and disabled faces.
    std::vector<Quad> shapes = quads(UiMode::Rounded);
    // The normal button alone has its shadow, drawn under it.
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_LT(shapes[0].color.a, 0.5f);
    // Screen y grows downwards, so a centre beyond 100 lies below the button's own.
    EXPECT_GT(shapes[0].center.y, 100);
    const Quad& up = shapes[1];
    const Quad& down = shapes[2];
    const Quad& off = shapes[3];
    EXPECT_EQ(up.color, normal->normalColor);
    EXPECT_EQ(down.color, pressed->pressedColor);
    EXPECT_EQ(off.color, disabled->disabledColor);
    EXPECT_FLOAT_EQ(up.center.y, 100);
    EXPECT_FLOAT_EQ(down.center.y, 300 + OverlayGeometry::kPressDrop);
    EXPECT_FLOAT_EQ(off.center.y, 500);

    // Labels go down with their button and fade with it.
    std::vector<Quad> letters = quads(UiMode::Text);
    ASSERT_EQ(letters.size(), 3u);
    // The buttons stand 200 apart, at 100 and 300; anything beyond that is the pressed label's
    // drop.
    EXPECT_FLOAT_EQ(letters[1].center.y - letters[0].center.y, 200 + OverlayGeometry::kPressDrop);
    EXPECT_FLOAT_EQ(letters[0].color.a, 1);
    EXPECT_FLOAT_EQ(letters[2].color.a, disabled->disabledColor.a);
}

TEST_F(OverlayGeometryTest, JoystickKnobFollowsTheDeflection) {
    engine::GameObject* c = ov::canvas(w, {.name = "Canvas"});
    // Bare: the backend draws the base and the knob pictures itself.
    engine::GameObject* bare = ov::rect(
        {.parent = c, .name = "Bare", .place = {.center = {200, 700}, .size = {200, 200}}});
    bare->addComponent<engine::Joystick>()->setDeflection({1, 0});
    // As the game builds it: a picture for the base and a child for the knob.
    engine::GameObject* dressed = ov::image({.parent = c,
                                             .name = "Dressed",
                                             .place = {.center = {200, 300}, .size = {200, 200}},
                                             .picture = "base"});
    dressed->addComponent<engine::Joystick>()->setDeflection({0, 1});
    ov::image({.parent = dressed, .name = "Knob", .place = {.size = {80, 80}}, .picture = "knob"});
    build();
    EXPECT_EQ(pictures.asked,
              (std::vector<std::string>{"joystick_base", "joystick_knob", "base", "knob"}));
    std::vector<Quad> q = quads(UiMode::Picture);
    ASSERT_EQ(q.size(), 4u);
    // Half of the 200-wide stick is 100, and a full deflection moves the knob by kKnobTravel of
    // that.
    const float travel = 100 * OverlayGeometry::kKnobTravel;
    EXPECT_FLOAT_EQ(q[1].center.x, 200 + travel);  // pushed right
    EXPECT_FLOAT_EQ(q[1].center.y, 700);
    EXPECT_FLOAT_EQ(q[3].center.x, 200);
    // Deflection y points up while screen y grows downwards, hence the subtraction.
    EXPECT_FLOAT_EQ(q[3].center.y, 300 - travel);  // pushed up the screen
    // A knob that is a child widget is moved but keeps its own size.
    EXPECT_FLOAT_EQ(q[3].size.x, 80);
}

// A group fades its whole subtree: its alpha multiplies every colour's own, nested groups
// multiply again, and a group at 0 leaves its subtree out entirely.
TEST_F(OverlayGeometryTest, GroupsFadeEverythingUnderThem) {
    engine::GameObject* c = ov::canvas(w, {.name = "Canvas"});
    engine::GameObject* window = ov::image({.parent = c,
                                            .name = "Window",
                                            .place = {.center = {270, 480}, .size = {400, 300}},
                                            .color = {1, 1, 1, 0.8f},
                                            .picture = "panel"});
    window->addComponent<engine::OverlayGroup>()->alpha = 0.5f;
    engine::GameObject* inner = ov::text({.parent = window,
                                          .name = "Title",
                                          .place = {.size = {300, 60}},
                                          .text = "Hola",
                                          .fontSize = 30,
                                          .color = {1, 1, 1, 0.5f}});
    inner->addComponent<engine::OverlayGroup>()->alpha = 0.5f;
    engine::GameObject* gone =
        ov::image({.parent = c, .name = "Gone", .place = {.size = {10, 10}}, .picture = "gone"});
    gone->addComponent<engine::OverlayGroup>()->alpha = 0;
    ov::image({.parent = gone, .name = "UnderGone", .place = {.size = {5, 5}}, .picture = "under"});
    build();

    // Gone has a size and a picture of its own, yet neither it nor its child is asked for: a group
    // at 0 also drops the object it sits on.
    EXPECT_EQ(pictures.asked, std::vector<std::string>{"panel"});
    std::vector<Quad> panel = quads(UiMode::Picture);
    ASSERT_EQ(panel.size(), 1u);
    // The image's own 0.8 times the group's 0.5 gives 0.4.
    EXPECT_FLOAT_EQ(panel[0].color.a, 0.8f * 0.5f);
    std::vector<Quad> letters = quads(UiMode::Text);
    // Without this check the loop below would pass with no letters drawn.
    ASSERT_FALSE(letters.empty());
    // Text colour, Title's group and Window's group are 0.5 each, giving 0.125. Window's image
    // alpha of 0.8 does not enter: only groups reach down to children.
    for (const Quad& q : letters) EXPECT_FLOAT_EQ(q.color.a, 0.5f * 0.5f * 0.5f);
}

}  // namespace
}  // namespace gl
