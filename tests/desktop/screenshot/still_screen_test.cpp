// A still screen rests: frames that would look as the one on screen are neither drawn nor shown,
// and anything that moves, a touch, a resize or an uncovered window draws again. A level, whose
// goal spins, is drawn every frame.

#include <SDL.h>

#include "engine/input/input.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/stored_settings.hpp"
#include "tests/desktop/screenshot/game_screens_fixture.hpp"

namespace desktop_test {
namespace {

class StillScreen : public GameScreens {
  protected:
    // How many of the next n frames were drawn.
    int drawnOf(int n) {
        int drawn = 0;
        for (int i = 0; i < n; ++i) {
            platform_->step(*rt_, 1.0 / 60);
            drawn += platform_->lastFrameDrawn() ? 1 : 0;
        }
        return drawn;
    }
};

TEST_F(StillScreen, AStillMenuIsNotDrawnAgainUntilSomethingChanges) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    frames(60 * 4);  // past the first visit's lock and the dialogs' fades
    EXPECT_EQ(drawnOf(30), 0);

    // The settings panel opens: drawn while it appears, then still again.
    rt_->world().find("btnSettings")->getComponent<engine::Button>()->click();
    EXPECT_GE(drawnOf(2), 1);
    drawnOf(60);
    EXPECT_EQ(drawnOf(30), 0);

    // The back key closes the panel; a press on a button sinks it: drawn. (Lifted off the
    // button, it does not click.)
    rt_->input().pressBack();
    drawnOf(60);
    EXPECT_EQ(drawnOf(10), 0);
    engine::Vec2 at = rect("btnPlay").screenCenter();
    SDL_Event down = mouseEvent(SDL_MOUSEBUTTONDOWN, at),
              up = mouseEvent(SDL_MOUSEBUTTONUP, {at.x, 20});
    SDL_PushEvent(&down);
    EXPECT_GE(drawnOf(2), 1);
    SDL_PushEvent(&up);
    drawnOf(60);
    EXPECT_EQ(drawnOf(10), 0);

    // The window uncovered or resized shows its frame again.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(platform_->window());
    SDL_PushEvent(&exposed);
    EXPECT_EQ(drawnOf(1), 1);
    EXPECT_EQ(drawnOf(10), 0);
    SDL_SetWindowSize(platform_->window(), 960, 540);
    EXPECT_GE(drawnOf(3), 1);
    EXPECT_EQ(drawnOf(10), 0);

    // A screenshot is always taken of a drawn frame.
    gl::Bitmap shot = frames(1);
    EXPECT_TRUE(platform_->lastFrameDrawn());
    EXPECT_GT(brightness(colorAt(shot, rect("btnPlay").screenCenter())), 0.3f);
}

TEST_F(StillScreen, ALevelIsDrawnEveryFrame) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    rt_->settings().setInt(game::keys::clevel, 1);
    rt_->loadScene(game::scenes::Game);
    ASSERT_TRUE(reach(game::scenes::Game));
    frames(60);
    EXPECT_EQ(drawnOf(30), 30);
}

}  // namespace
}  // namespace desktop_test
