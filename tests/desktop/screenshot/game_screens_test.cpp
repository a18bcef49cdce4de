// The game's own scenes in the window: what a player sees first, in a level and in the level
// menu, checked where each thing must be.

#include "engine/overlay/widgets.hpp"
#include "engine/render/render.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/stored_settings.hpp"
#include "tests/desktop/screenshot/game_screens_fixture.hpp"

namespace desktop_test {
namespace {

TEST_F(GameScreens, SplashLevelAndLevelMenuShowWhatTheyMust) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    Bitmap splash = frames(20, "splash");
    // The play button, in its orange, with its label in ink.
    engine::OverlayRect& play = rect("btnPlay");
    Rgb button = colorAt(splash, plus(play.screenCenter(), {-play.width() / 2 + 20, 0}));
    EXPECT_GT(button.r, 0.85f);
    EXPECT_GT(button.g, 0.5f);
    EXPECT_LT(button.b, 0.25f);
    EXPECT_GT(inkIn(splash, play.screenCenter(), play.screenSize()).count, 300);
    // The background picture under it: dark blue, not the bare clear colour.
    Rgb back = colorAt(splash, {30, 900});
    EXPECT_GT(back.b, back.r * 1.5f);

    rt_->settings().setInt(game::keys::clevel, 1);
    rt_->loadScene(game::scenes::Game);
    ASSERT_TRUE(reach(game::scenes::Game));
    Bitmap level = frames(90, "level");  // the camera settles behind the ball
    engine::GameObject* ball = rt_->world().find("Ball");
    engine::GameObject* cam = rt_->world().find("Main Camera");
    ASSERT_TRUE(ball && cam);
    auto* camera = cam->getComponent<engine::Camera>();
    engine::Vec2 at = projectThrough(cam->position(), cam->rotation(), camera->fieldOfView,
                                     {540, 960}, ball->position());
    Rgb red = colorAt(level, at);
    EXPECT_GT(red.r, 0.45f);
    EXPECT_GT(red.r, 2 * red.g);
    // The joystick's knob at rest in the middle of its base, and the lit joystick mode button.
    Rgb knob = colorAt(level, rect("Joystick").screenCenter());
    EXPECT_GT(knob.r + knob.g + knob.b, 2.1f);
    Rgb mode = colorAt(level, plus(rect("btnJoystick").screenCenter(), {-30, -30}));
    EXPECT_GT(mode.r, 0.85f);
    EXPECT_LT(mode.b, 0.4f);

    rt_->loadScene(game::scenes::Levels);
    ASSERT_TRUE(reach(game::scenes::Levels));
    Bitmap menu = frames(30, "levels");
    // Level 1 is open and level 2 locked on a fresh run: a gold padlock shows on its button.
    int golden = 0;
    for (engine::GameObject* o : rt_->world().roots())
        for (engine::GameObject* d : o->descendants()) {
            if (d->name() != "lock" || !d->activeInHierarchy()) continue;
            auto* image = d->getComponent<engine::Image>();
            auto* r = d->getComponent<engine::OverlayRect>();
            if (!image || !image->enabled() || !r) continue;
            engine::Vec2 c = r->screenCenter();
            if (c.x < 0 || c.x > 540) continue;  // on another page
            // Beside the keyhole, on the padlock's body.
            engine::Vec2 s = r->screenSize();
            Rgb body = colorAt(menu, plus(c, {s.x * 0.2f, s.y * 0.14f}));
            golden += body.r > 0.75f && body.g > 0.45f && body.b < 0.35f;
        }
    EXPECT_GT(golden, 0);
}

}  // namespace
}  // namespace desktop_test
