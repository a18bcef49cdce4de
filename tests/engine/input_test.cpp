/*
 * Feeds raw pointer and key input to the engine and checks what game code then sees. Reported
 * events wait until a frame begins, which turns them into one phase per finger; the overlay's
 * button and joystick react to those touches. The overlay tests therefore alternate between
 * reporting input and running a frame. Locale names are checked separately, as plain text in and
 * out.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/locale.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/event_system.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::TouchPhase;

// A suffix after '.' or '@' is cut off, '-' becomes '_', and each part gets its own case, so ES_es
// gives es_ES. Names that do not fit the pattern give an empty string: C, POSIX, a single letter,
// a dangling underscore, a space or a non-ASCII letter.
TEST(Locale, NormalisesWhatSystemsAndPeopleWrite) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"es_ES.UTF-8", "es_ES"},
        {"es-MX", "es_MX"},
        {"ES_es", "es_ES"},
        {"es", "es"},
        {"de_DE@euro", "de_DE"},
        {"C", ""},
        {"POSIX", ""},
        {"", ""},
        {"e", ""},
        {"es_", ""},
        {"es ES", ""},
        {"español", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::normalizeLocale(c.in), c.out) << c.in;
}

TEST(InputPhases, EachFrameShowsOnePhaseChangePerFinger) {
    engine::Input in;
    in.pointerDown(0, {10, 10});
    in.pointerMove(0, {12, 10});
    in.pointerUp(0, {12, 10});  // all before one frame
    std::vector<TouchPhase> seen;
    // The first frame shows Began, the second Ended and the third no touch, so three frames give
    // two entries. The move in between gets no phase of its own.
    for (int f = 0; f < 3; ++f) {
        in.beginFrame();
        if (in.touchCount()) seen.push_back(in.touch(0).phase);
    }
    EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));

    in.pointerDown(0, {0, 0});
    in.beginFrame();
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    in.pointerMove(0, {5, 1});
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    // The delta runs from the position of the frame before, {0, 0}, not from the last event.
    EXPECT_EQ(in.touch(0).deltaPosition, (engine::Vec2{5, 1}));
    in.pointerCancel(0);
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Cancelled);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0u);
}

// On this canvas the button covers x 60 to 140 and y 80 to 120 in screen pixels, and the joystick
// has a radius of 100 around {300, 300}.
class OverlayInput : public ::testing::Test {
  protected:
    OverlayInput() : rt(platform.services(), {}) {
        testing_support::LogCapture::start();
        auto& w = rt.world();
        engine::GameObject* canvas = engine::overlay::canvas(w, {.name = "canvas"});
        button = engine::overlay::button({.parent = canvas,
                                          .name = "b",
                                          .place = {.center = {100, 100}, .size = {80, 40}},
                                          .onClick = [this] { ++clicks; }})
                     ->getComponent<engine::Button>();
        engine::GameObject* stick =
            engine::overlay::rect({.parent = canvas,
                                   .name = "stick",
                                   .place = {.center = {300, 300}, .size = {200, 200}}});
        joystick = stick->addComponent<engine::Joystick>();
    }
    void frame() { rt.frame(1.0 / 60); }
    // Declared before the runtime, which is built from its services and must be destroyed first.
    headless::HeadlessPlatform platform;
    engine::Runtime rt;
    engine::Button* button;
    engine::Joystick* joystick;
    int clicks = 0;
};

TEST_F(OverlayInput, AButtonClicksWhenTheTouchComesUpOverIt) {
    struct Case {
        engine::Vec2 down, up;
        bool interactable;
        int clicks;
    } cases[] = {
        {{100, 100}, {110, 105}, true, 1},   // up inside
        {{100, 100}, {200, 100}, true, 0},   // slid off before lifting
        {{10, 10}, {100, 100}, true, 0},     // went down elsewhere
        {{100, 100}, {100, 100}, false, 0},  // not interactable
    };
    for (const Case& c : cases) {
        clicks = 0;
        button->interactable = c.interactable;
        rt.input().pointerDown(0, c.down);
        // Without this frame the lift would queue behind the press, and the one frame that follows
        // would show only Began.
        frame();
        rt.input().pointerUp(0, c.up);
        frame();
        EXPECT_EQ(clicks, c.clicks) << c.down.x << "," << c.down.y << " -> " << c.up.x;
    }
}

TEST_F(OverlayInput, ATouchOnTheJoystickDeflectsItUntilLifted) {
    rt.input().pointerDown(0, {300, 300});
    frame();
    rt.input().pointerMove(0, {350, 250});  // right and up by half the radius
    frame();
    // The offset {50, -50} over the radius of 100 gives 0.5 each way. Screen y grows downwards and
    // vertical() upwards, hence the change of sign.
    EXPECT_NEAR(joystick->horizontal(), 0.5f, 1e-5);
    EXPECT_NEAR(joystick->vertical(), 0.5f, 1e-5);
    rt.input().pointerMove(0, {600, 300});  // far outside: clamped to the rim
    frame();
    EXPECT_NEAR(joystick->horizontal(), 1, 1e-5);
    rt.input().pointerUp(0, {600, 300});
    frame();
    EXPECT_EQ(joystick->horizontal(), 0);
    EXPECT_EQ(joystick->vertical(), 0);
}

}  // namespace

namespace {

TEST_F(OverlayInput, DirectionKeysPushTheJoystickAsAThumbWouldAndAThumbComesFirst) {
    struct Step {
        engine::Vec2 keys;
        int finger;  // 0: none; 1 down at the centre; 2 lifted
        float h, v;
    } steps[] = {
        {{1, 0}, 0, 1, 0},              // right
        {{1, 1}, 0, 0.7071f, 0.7071f},  // a diagonal is no longer than one key
        {{0, 0}, 0, 0, 0},              // let go: back to rest
        {{0, -1}, 1, 0, 0},             // a thumb on the knob at its centre holds it there
        {{0, -1}, 2, 0, -1},            // lifted: the key pushes again
        {{0, 0}, 0, 0, 0},
    };
    // The rows build on each other and must keep their order: the finger put down in the fourth
    // stays down until the fifth lifts it.
    for (const Step& s : steps) {
        rt.input().setDirectionKeys(s.keys);
        if (s.finger == 1) rt.input().pointerDown(0, {300, 300});
        if (s.finger == 2) rt.input().pointerUp(0, {300, 300});
        frame();
        EXPECT_NEAR(joystick->horizontal(), s.h, 1e-3) << s.keys.x << "," << s.keys.y;
        EXPECT_NEAR(joystick->vertical(), s.v, 1e-3) << s.keys.x << "," << s.keys.y;
    }
    // A deflection given by a script stays while no key is held.
    joystick->setDeflection({0.3f, 0});
    // The keys were already at zero, so this frame has no release to act on. Letting go, as in the
    // third row, is what brings the stick back to rest; idle keys leave it alone.
    frame();
    EXPECT_NEAR(joystick->horizontal(), 0.3f, 1e-5);
}

}  // namespace
