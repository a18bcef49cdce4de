// The game's own scenes in the window: what a player sees first, in a level and in the level
// menu, checked where each thing must be.

#include <SDL.h>

#include <cmath>

#include "engine/overlay/widgets.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/player_interaction.hpp"
#include "platform/sdk/ad_screen.hpp"
#include "tests/desktop/screenshot/game_screens_fixture.hpp"
#include "ui/palette.hpp"

namespace desktop_test {
namespace {

TEST_F(GameScreens, SplashLevelAndLevelMenuShowWhatTheyMust) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    gl::Bitmap splash = frames(20, "splash");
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
    gl::Bitmap level = frames(90, "level");  // the camera settles behind the ball
    engine::GameObject* ball = rt_->world().find("Ball");
    engine::GameObject* cam = rt_->world().find("Main Camera");
    ASSERT_TRUE(ball && cam);
    auto* camera = cam->getComponent<engine::Camera>();
    engine::Vec2 at =
        projectThrough(cam->position(), cam->rotation(), camera->verticalFieldOfView(540.0f / 960),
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
    gl::Bitmap menu = frames(30, "levels");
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

// What the simulated SDKs put over the game: a test banner along the bottom of the level menu,
// and a test interstitial over everything until it is closed.
TEST_F(GameScreens, TheLevelMenuCarriesTheTestBannerAndAnInterstitialOverIt) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    rt_->loadScene(game::scenes::Levels);
    ASSERT_TRUE(reach(game::scenes::Levels));
    sdk::AdScreen& screen = sdks_->screen();
    screen.showBanner("admob", "ca-app-pub-3940256099942544/6300978111");
    gl::Bitmap withBanner = frames(10, "banner");
    engine::OverlayRect& banner = rect("Banner_admob");
    // 320 x 50 at the bottom centre, light, with the "Test Ad" label in ink.
    EXPECT_NEAR(banner.screenCenter().x, 270, 2);
    EXPECT_NEAR(banner.screenCenter().y, 960 - 25, 2);
    EXPECT_NEAR(banner.screenSize().x, 320, 2);
    Rgb paper = colorAt(withBanner, plus(banner.screenCenter(), {-150, -20}));
    EXPECT_GT(paper.r + paper.g + paper.b, 2.7f);
    EXPECT_GT(inkIn(withBanner, banner.screenCenter(), {300, 40}).count, 100);

    sdk::AdScreen::FullScreen ad;
    ad.network = "admob";
    ad.kind = "interstitial";
    bool closed = false;
    screen.open(ad, [&closed](bool) { closed = true; });
    gl::Bitmap withInter = frames(10, "interstitial");
    // The backdrop covers the level menu and its banner; the card and its close button are up.
    Rgb covered = colorAt(withInter, plus(banner.screenCenter(), {-150, -20}));
    EXPECT_LT(covered.r + covered.g + covered.b, 0.6f);
    Rgb card = colorAt(withInter, plus(rect("Card").screenCenter(), {0, -280}));
    EXPECT_GT(card.r + card.g + card.b, 2.7f);
    engine::OverlayRect& close = rect("btnCloseAd");
    EXPECT_GT(close.screenCenter().x, 420);
    EXPECT_LT(close.screenCenter().y, 120);
    // The player closes it with the close button; the level menu is back, banner and all.
    SDL_Event down = mouseEvent(SDL_MOUSEBUTTONDOWN, close.screenCenter());
    SDL_PushEvent(&down);
    frames(1);
    SDL_Event up = mouseEvent(SDL_MOUSEBUTTONUP, close.screenCenter());
    SDL_PushEvent(&up);
    frames(3);
    EXPECT_TRUE(closed);
    EXPECT_EQ(rt_->world().find("FullScreenAd"), nullptr);
    EXPECT_NE(rt_->world().find("Banner_admob"), nullptr);
}

// The follow camera at the start of level 2, in every window: the ball and the goal (two cells to
// its right, past a wall) are in view and clear of the controls; the ball pressed against the
// near wall still shows over it; the level's title sits on the opaque top bar, off the maze.
TEST_F(GameScreens, TheFollowCameraKeepsTheBallAndTheWayAheadInView) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    rt_->settings().setInt(game::keys::clevel, 2);
    rt_->loadScene(game::scenes::Game);
    ASSERT_TRUE(reach(game::scenes::Game));
    frames(2);
    engine::GameObject* ball = rt_->world().find("Ball");
    engine::GameObject* cam = rt_->world().find("Main Camera");
    engine::GameObject* goal = rt_->world().findWithTag("star");
    ASSERT_TRUE(ball && cam && goal);
    const engine::Camera& camera = *cam->getComponent<engine::Camera>();
    const engine::Vec3 spawn = ball->position();
    // The level's near wall runs along z = 0, half a metre thick.
    const engine::Vec3 againstNearWall{spawn.x, spawn.y, 0.25f + 0.5f};

    for (const WindowSize& size : kWindowSizes) {
        const std::string at = sizeName(size);
        const engine::Vec2 screen{float(size.width), float(size.height)};
        SDL_SetWindowSize(platform_->window(), size.width, size.height);
        auto where = [&](const engine::Vec3& p) {
            return projectThrough(cam->position(), cam->rotation(),
                                  camera.verticalFieldOfView(screen.x / screen.y), screen, p);
        };
        auto clear = [&](engine::Vec2 p, const char* what) {
            EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < screen.x && p.y < screen.y)
                << what << " out of the window at " << at;
            for (const char* control :
                 {"TopBar", "btnVolver", "txtNivel", "btnJoystick", "btnPhone", "Joystick"}) {
                engine::OverlayRect& r = rect(control);
                engine::Vec2 c = r.screenCenter(), s = r.screenSize();
                EXPECT_FALSE(std::abs(p.x - c.x) < s.x / 2 && std::abs(p.y - c.y) < s.y / 2)
                    << what << " under " << control << " at " << at;
            }
        };
        auto red = [](Rgb c) { return c.r > 0.45f && c.r > 2 * c.g && c.r > 2 * c.b; };

        ball->setPosition(spawn);
        gl::Bitmap start = frames(60, "start_" + at);  // the camera settles behind the ball
        engine::Vec2 b = where(ball->position()), g = where(goal->position());
        clear(b, "the ball");
        clear(g, "the goal");
        EXPECT_TRUE(red(colorAt(start, b))) << "the ball at " << at;
        Rgb star = colorAt(start, g);
        EXPECT_GT(star.r, 0.8f) << "the goal at " << at;
        EXPECT_GT(star.g, 0.6f) << "the goal at " << at;
        EXPECT_LT(star.b, star.g * 0.75f) << "the goal at " << at;

        // The title and the level's clock are on the bar, and the bar hides the maze under it.
        engine::OverlayRect& title = rect("txtNivel");
        engine::OverlayRect& bar = rect("TopBar");
        for (const char* onBar : {"txtNivel", "txtTiempo"}) {
            engine::OverlayRect& r = rect(onBar);
            EXPECT_GE(r.screenCenter().y - r.screenSize().y / 2,
                      bar.screenCenter().y - bar.screenSize().y / 2 - 0.5f)
                << onBar << " at " << at;
            EXPECT_LE(r.screenCenter().y + r.screenSize().y / 2,
                      bar.screenCenter().y + bar.screenSize().y / 2 + 0.5f)
                << onBar << " at " << at;
        }
        Rgb plain = colorAt(
            start, {title.screenCenter().x - title.screenSize().x / 2 + 4, bar.screenCenter().y});
        EXPECT_NEAR(plain.r, ui::palette::kBar.r, 0.04f) << at;
        EXPECT_NEAR(plain.g, ui::palette::kBar.g, 0.04f) << at;
        EXPECT_NEAR(plain.b, ui::palette::kBar.b, 0.04f) << at;

        ball->setPosition(againstNearWall);
        gl::Bitmap wall = frames(60, "near_wall_" + at);
        engine::Vec2 w = where(ball->position());
        clear(w, "the ball at the near wall");
        EXPECT_TRUE(red(colorAt(wall, w))) << "the ball at the near wall at " << at;
    }
}

// In tilt mode the picture leans with the board, turned around the ball: the ball stays where it
// was on the screen while the maze around it turns.
TEST_F(GameScreens, TheViewLeansAroundTheBallInTiltMode) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    rt_->settings().setInt(game::keys::clevel, 2);
    rt_->settings().setInt(game::keys::modoJuego, 0);
    rt_->loadScene(game::scenes::Game);
    ASSERT_TRUE(reach(game::scenes::Game));
    frames(30);
    auto* player = rt_->world().findComponent<game::PlayerInteraction>();
    ASSERT_TRUE(player);
    engine::GameObject* ball = rt_->world().find("Ball");
    auto* body = ball->getComponent<engine::Rigidbody>();
    auto* camera = player->cameraNormal.get();
    const engine::Vec3 spot = ball->position();
    // The right arrow held, the ball kept still where it is: the lean eases in.
    SDL_Event right{};
    right.type = SDL_KEYDOWN;
    right.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    right.key.state = SDL_PRESSED;
    SDL_PushEvent(&right);
    for (int i = 0; i < 60; ++i) {
        ball->setPosition(spot);
        body->setVelocity({0, 0, 0});
        frames(1);
    }
    ASSERT_GT(camera->leanDegrees.x, 7.5f);
    const engine::Vec2 lean = camera->leanDegrees;
    gl::Bitmap leaned = frames(1, "leaned");
    camera->leanDegrees = {};
    player->setEnabled(false);  // nothing eases it back for the level picture
    gl::Bitmap level = frames(1, "level");
    player->setEnabled(true);
    camera->leanDegrees = lean;
    right.type = SDL_KEYUP;
    right.key.state = SDL_RELEASED;
    SDL_PushEvent(&right);

    engine::GameObject* cam = rt_->world().find("Main Camera");
    engine::Vec2 b =
        projectThrough(cam->position(), cam->rotation(), camera->verticalFieldOfView(540.0f / 960),
                       {540, 960}, ball->position());
    auto red = [](Rgb c) { return c.r > 0.45f && c.r > 2 * c.g && c.r > 2 * c.b; };
    EXPECT_TRUE(red(colorAt(level, b)));
    EXPECT_TRUE(red(colorAt(leaned, b))) << "the ball stays put on the screen";
    int changed = 0;
    for (int y = 120; y < 640; y += 4)
        for (int x = 0; x < 540; x += 4) {
            const std::uint8_t *p = leaned.at(x, y), *q = level.at(x, y);
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
        }
    EXPECT_GT(changed, 400) << "the maze around it turns";
}

}  // namespace
}  // namespace desktop_test
