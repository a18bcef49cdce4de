/*
 * Builds SDL mouse and finger events by hand, passes them through a PointerMapper into an
 * engine::Input, and checks the touches that come out. The fixture holds the mapper, the input and
 * the viewport, and GoogleTest makes a new one for each test, so no held button or used id carries
 * over. Events show up in the touches once beginFrame() has run, so a step is: feed, begin a
 * frame, then look.
 */
#include "platform/desktop/pointer_mapper.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"

namespace desktop {
namespace {

using engine::TouchPhase;

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

constexpr SDL_TouchID kScreen = 1, kPad = 2;

// Finger positions are fractions of the window from 0 to 1, as SDL reports them, while the mouse
// helpers take window coordinates.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = kScreen) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class PointerMapperTest : public ::testing::Test {
  protected:
    void feed(const SDL_Event& e) { mapper.handle(e, input, viewport); }
    // Gives null when no touch has the id. The tests look the touch up again after each frame
    // instead of keeping the pointer.
    const engine::Touch* touch(int id) {
        for (const engine::Touch& t : input.touches())
            if (t.fingerId == id) return &t;
        return nullptr;
    }
    // The function tells the mapper which touch devices are screens; here kScreen is one and kPad
    // is not.
    PointerMapper mapper{[](SDL_TouchID device) { return device == kScreen; }};
    engine::Input input;
    gl::OverlayViewport viewport;
};

TEST_F(PointerMapperTest, LeftMouseButtonIsTouchZeroThroughItsPhases) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
    input.beginFrame();
    ASSERT_NE(touch(0), nullptr);
    EXPECT_EQ(touch(0)->phase, TouchPhase::Began);
    EXPECT_EQ(touch(0)->position, (engine::Vec2{100, 200}));

    feed(mouseMotion(130, 210));
    input.beginFrame();
    EXPECT_EQ(touch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(touch(0)->position, (engine::Vec2{130, 210}));

    feed(mouseButton(SDL_MOUSEBUTTONUP, 130, 210));
    input.beginFrame();
    EXPECT_EQ(touch(0)->phase, TouchPhase::Ended);
    // The mapper has let go of the button already, while the input still shows the ended touch for
    // this frame.
    EXPECT_EQ(mapper.activeCount(), 0u);

    // Moving without the button held is no touch.
    feed(mouseMotion(10, 10));
    input.beginFrame();
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0u);
}

TEST_F(PointerMapperTest, IgnoresOtherButtonsTouchPadsAndMouseEventsMadeFromTouches) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT));
    // SDL_TOUCH_MOUSEID marks mouse events that SDL makes from a touch. Taking them would count
    // one finger twice.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    feed(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f, kPad));
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0u);
}

TEST_F(PointerMapperTest, EachFingerTakesTheSmallestFreeId) {
    feed(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));  // the first finger is touch 0
    // The mouse has no fixed id: with 0 taken by the finger it becomes touch 1, and the next
    // finger touch 2.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    feed(finger(SDL_FINGERDOWN, 78, 0.25f, 0.75f));
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 3u);
    ASSERT_NE(touch(0), nullptr);
    // In the 540 by 960 layout, 0.5 and 0.5 give 270 and 480; below, 0.25 and 0.75 give 135 and
    // 720.
    EXPECT_EQ(touch(0)->position, (engine::Vec2{270, 480}));  // normalised to the window
    ASSERT_NE(touch(2), nullptr);
    EXPECT_EQ(touch(2)->position, (engine::Vec2{135, 720}));

    feed(finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
    // A frame between the release and the next press keeps the end of the old touch 0 and the
    // start of the new one apart.
    input.beginFrame();
    feed(finger(SDL_FINGERDOWN, 79, 0.1f, 0.1f));  // reuses the freed 0
    feed(finger(SDL_FINGERMOTION, 78, 0.3f, 0.75f));
    input.beginFrame();
    ASSERT_NE(touch(0), nullptr);
    EXPECT_EQ(touch(0)->phase, TouchPhase::Began);
    EXPECT_EQ(touch(2)->phase, TouchPhase::Moved);
    EXPECT_EQ(touch(1)->phase, TouchPhase::Stationary);  // the mouse, still held
}

TEST_F(PointerMapperTest, PositionsAreInTheSceneLayout) {
    // The window was halved after the scene was laid out; so was the overlay.
    viewport.window = viewport.drawable = {270, 480};
    // Mouse coordinates are scaled from the window to the layout, so 135, 240 in a 270 by 480
    // window doubles to 270, 480. A finger at 1.0, 1.0 is the far corner of the layout whatever
    // the window's size.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 135, 240));
    feed(finger(SDL_FINGERDOWN, 5, 1.0f, 1.0f));
    input.beginFrame();
    EXPECT_EQ(touch(0)->position, (engine::Vec2{270, 480}));
    EXPECT_EQ(touch(1)->position, (engine::Vec2{540, 960}));
}

TEST_F(PointerMapperTest, CancelAllCancelsEveryTouchInProgress) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    feed(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    input.beginFrame();
    mapper.cancelAll(input);
    input.beginFrame();
    // The count comes first, since the loop below would pass on an empty list.
    ASSERT_EQ(input.touchCount(), 2u);
    for (const engine::Touch& t : input.touches()) EXPECT_EQ(t.phase, TouchPhase::Cancelled);
    // The release that follows belongs to no touch any more.
    feed(mouseButton(SDL_MOUSEBUTTONUP, 10, 10));
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0u);
}

}  // namespace
}  // namespace desktop
