// The UI kit in the window: a dialog over the main menu (its backdrop, window, title, wrapped
// message and buttons, the switched-off yes of the rewarded-ad offer), and a level's map view
// with its countdown.

#include <SDL.h>

#include <cmath>

#include "ads/mediation/publi_controller.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/player_interaction.hpp"
#include "tests/desktop/screenshot/game_screens_fixture.hpp"
#include "ui/dialog_controller.hpp"

namespace desktop_test {
namespace {

// Pixels of a warm yellow (the titles' and the countdown's colour) in a rectangle.
int yellowIn(const gl::Bitmap& image, engine::Vec2 center, engine::Vec2 size) {
    return pixelsIn(image, center, size, [](const std::uint8_t* px) {
        return px[0] > 200 && px[1] > 160 && px[2] < 140;
    });
}

TEST_F(GameScreens, TheRewardedOfferShowsItsWindowOverADarkenedMenu) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    gl::Bitmap menu = frames(10);
    engine::Vec2 title = rect("Title").screenCenter();

    ui::DialogController::instance->ShowDialog(int(ui::DialogType::Incen));
    gl::Bitmap shot = frames(30, "offer");  // past its quarter-second clip in
    engine::GameObject* dialog =
        ui::DialogController::instance->current->gameObject().findChild("Window");
    ASSERT_NE(dialog, nullptr);
    auto part = [&](const char* path) -> engine::OverlayRect& {
        return *dialog->findChild(path)->getComponent<engine::OverlayRect>();
    };
    engine::OverlayRect& window = *dialog->getComponent<engine::OverlayRect>();
    EXPECT_NEAR(window.screenSize().x, 460, 1);  // grown to its full size
    // The menu's title, outside the window, shows darkened through the backdrop.
    EXPECT_LT(brightness(colorAt(shot, title)), brightness(colorAt(menu, title)) * 0.6f);
    // The window is opaque navy.
    Rgb inside = colorAt(shot, plus(window.screenCenter(), {-210, 0}));
    EXPECT_LT(brightness(inside), 0.15f);
    EXPECT_GT(inside.b, inside.r);
    // Its yellow title, and its message wrapped on two lines.
    EXPECT_GT(yellowIn(shot, part("Title").screenCenter(), part("Title").screenSize()), 150);
    EXPECT_EQ(inkLines(shot, part("Message").screenCenter(), part("Message").screenSize()), 2);
    // With nothing loaded the yes is white at half opacity over the navy; no and later in their
    // colours, captions in ink.
    Rgb yes = colorAt(shot, plus(part("btnYes").screenCenter(), {-80, 0}));
    EXPECT_GT(brightness(yes), 0.4f);
    EXPECT_LT(brightness(yes), 0.7f);
    Rgb no = colorAt(shot, plus(part("btnNo").screenCenter(), {-80, 0}));
    EXPECT_NEAR(no.r, 0.36f, 0.06f);
    EXPECT_NEAR(no.b, 0.52f, 0.06f);
    EXPECT_GT(inkIn(shot, part("btnLater").screenCenter(), part("btnLater").screenSize()).count,
              100);
}

TEST_F(GameScreens, TheMapViewShowsTheWholeMazeWithItsCountdown) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    rt_->settings().setInt(game::keys::clevel, 12);
    rt_->loadScene(game::scenes::Game);
    ASSERT_TRUE(reach(game::scenes::Game));
    frames(5);
    auto* player = rt_->world().findComponent<game::PlayerInteraction>();
    ASSERT_NE(player, nullptr);
    player->OnWatchMoreButtonClick();
    ads::PubliController::publiController->RecompensaIncentivado("Admob");
    gl::Bitmap shot = frames(20, "countdown");
    ASSERT_TRUE(player->mapaMostrado);

    // The countdown's figures in yellow on their pill, under the top bar.
    engine::OverlayRect& countdown = rect("textoTiempo");
    EXPECT_EQ(player->textoTiempo->text, "05:00");
    EXPECT_GT(yellowIn(shot, countdown.screenCenter(), countdown.screenSize()), 400);
    // The whole floor is in view, its corners inside the window, and the ball shows red.
    engine::GameObject& cam = player->cameraMapa->gameObject();
    const float fov = player->cameraMapa->fieldOfView;
    engine::GameObject* floor = player->laberinto()->findChild("Floor");
    ASSERT_NE(floor, nullptr);
    const engine::Vec3 f = floor->position();
    const float half = floor->getComponent<engine::MeshRenderer>()->size.x / 2;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            engine::Vec2 p = projectThrough(cam.position(), cam.rotation(), fov, {540, 960},
                                            {f.x + sx * half, 0, f.z + sz * half});
            EXPECT_TRUE(p.x >= 0 && p.x <= 540 && p.y >= 0 && p.y <= 960)
                << "corner " << sx << ", " << sz << " at " << p.x << ", " << p.y;
        }
    engine::Vec2 ball = projectThrough(cam.position(), cam.rotation(), fov, {540, 960},
                                       player->gameObject().position());
    Rgb red = colorAt(shot, ball);
    EXPECT_GT(red.r, 0.45f);
    EXPECT_GT(red.r, 2 * red.g);

    // Six seconds later the follow camera is back and the countdown gone.
    frames(6 * 60 + 10);
    EXPECT_FALSE(player->mapaMostrado);
    EXPECT_EQ(rt_->world().find("textoTiempo"), nullptr);
}

}  // namespace
}  // namespace desktop_test
