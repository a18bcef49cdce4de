#include <gtest/gtest.h>

#include "engine/overlay/rect.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/levelmenu/level_menu.hpp"
#include "game/levelmenu/swipe_handler.hpp"
#include "tests/support/harness.hpp"

namespace {

using testing_support::GameHarness;

class SwipeTest : public ::testing::Test {
  protected:
    SwipeTest() {
        h.setSetting(game::keys::LevelPassed, 20);  // opens on page 1, levels 1..21 unlocked
        h.rt().loadSceneNow("Levels");
        h.seconds(0.5);
        menu = h.find("CanvasNiveles")->getComponent<game::LevelMenu>();
        swipe = h.find("SwipeHandler")->getComponent<game::SwipeHandler>();
    }
    // A finger from (x0, y) to (x1, y + dy) in `frames` frames, then lifted.
    void drag(float x0, float x1, int frames, float dy = 0, float y = 600) {
        h.touchDown(x0, y);
        h.step();
        for (int f = 1; f <= frames; ++f) {
            h.touchMove(x0 + (x1 - x0) * f / frames, y + dy * f / frames);
            h.step();
        }
        h.touchUp(x1, y + dy);
        h.step();
        h.seconds(0.5);
    }
    GameHarness h;
    game::LevelMenu* menu;
    game::SwipeHandler* swipe;
};

TEST_F(SwipeTest, GesturesSettleOnTheRightPage) {
    drag(400, 100, 120);  // slow and long: 2 s, the pages follow past a quarter of the screen
    EXPECT_EQ(menu->page, 2);
    drag(300, 360, 3);  // a short quick flick to the right
    EXPECT_EQ(menu->page, 1);
    drag(300, 300, 10);  // a tap that stays put: slides back
    EXPECT_EQ(menu->page, 1);
    EXPECT_EQ(swipe->finalPosition, (engine::Vec3{0, 0, 0}));
    drag(300, 300, 20, -300);  // straight up: the pages do not move
    EXPECT_EQ(menu->page, 1);
}

TEST_F(SwipeTest, TheReleaseForceIsClampedAndACancelIsAFlick) {
    drag(500, 20, 2);  // very fast: one page, however hard
    EXPECT_EQ(menu->page, 2);
    // A cancelled touch settles as a flick of 15: off centre to the left, so forward.
    h.touchDown(300, 600);
    h.step();
    h.touchMove(290, 600);
    h.step();
    h.rt().input().pointerCancel(0);
    h.step();
    h.seconds(0.5);
    EXPECT_EQ(menu->page, 3);
}

TEST_F(SwipeTest, WithSwipesOffDragsDoNotMoveThePagesButReleasesStillSettle) {
    swipe->handleSwipes = false;
    float before = menu->groups[1]->position().x;
    h.touchDown(400, 600);
    h.step();
    h.touchMove(300, 600);
    h.step();
    EXPECT_FLOAT_EQ(menu->groups[1]->position().x, before);
    h.touchUp(300, 600);
    h.step();
    EXPECT_FALSE(menu->canmove);  // the release started a slide (back to the same page)
}

TEST_F(SwipeTest, ADragEndingOverAButtonDoesNotOpenItButATapDoes) {
    auto c = h.find("level17")->getComponent<engine::OverlayRect>()->screenCenter();
    h.touchDown(c.x, c.y);
    h.step();
    h.touchMove(c.x + 2, c.y);
    h.step();
    h.touchUp(c.x + 2, c.y);
    h.step(3);
    EXPECT_EQ(h.rt().activeScene(), "Levels");
    h.seconds(0.5);
    c = h.find("level17")->getComponent<engine::OverlayRect>()->screenCenter();
    h.tap(c.x, c.y);
    EXPECT_EQ(h.setting(game::keys::clevel), 17);
}

}  // namespace
