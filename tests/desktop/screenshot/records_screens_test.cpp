// A level's clock, the win card and the level menu's best times in the window: a level won by
// the autopilot on a player's preferences that hold an older, slower best.

#include <SDL.h>

#include <fstream>

#include "engine/overlay/widgets.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/autopilot.hpp"
#include "game/maze/level_records.hpp"
#include "game/maze/player_interaction.hpp"
#include "platform/sdk/ad_views.hpp"
#include "tests/desktop/screenshot/screenshot_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace desktop_test {
namespace {

// Puts a preferences file on disk first, then starts the window and runtime and registers the
// game's scenes with that file's path. The test carries one run through in order: the level is
// played, won, and looked up in the level menu. At each stop it takes a picture and counts pixels
// inside the rectangle where the overlay says a control lies.
class RecordScreens : public Screenshot {
  protected:
    void SetUp() override {
        Screenshot::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself when there is no display.
        if (IsSkipped()) return;
        const auto preferences = data_.path() / "config" / "preferences.txt";
        std::filesystem::create_directories(preferences.parent_path());
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // registerScenes gets the path.
        std::ofstream(preferences) << "maze3d-preferences 1\nsound on\nmusic on\nbest 1 59990\n";
        desktop::DesktopOptions o = options();
        o.locale = "en_US";
        start(o, data_.path());
        // The ASSERT inside start leaves only start, so a null rt_ is how a failed window shows
        // here.
        if (!rt_) return;
        sdk::AdViews::attach(*rt_, sdks_->screen(), sdks_->clock());
        game::registerScenes(*rt_, {.preferencesFile = preferences});
        rt_->loadSceneNow(game::scenes::First);
    }
    engine::OverlayRect& rect(const char* name) {
        engine::GameObject* o = rt_->world().find(name);
        EXPECT_NE(o, nullptr) << name;
        static engine::OverlayRect none;
        auto* r = o ? o->getComponent<engine::OverlayRect>() : nullptr;
        return r ? *r : none;
    }
    testing_support::TempFolder data_;
};

TEST_F(RecordScreens, TheClockTheWinCardAndTheBestTimesShow) {
    for (int i = 0; i < 300 && rt_->activeScene() != game::scenes::Splash; ++i) frames(1);
    rt_->settings().setInt(game::keys::clevel, 1);
    rt_->loadScene(game::scenes::Game);
    frames(3);
    auto* player = rt_->world().findComponent<game::PlayerInteraction>();
    ASSERT_TRUE(player);
    game::Autopilot pilot;
    ASSERT_TRUE(pilot.plan(*player));
    gl::Bitmap playing;
    // At most 3600 frames of 1/60 s, one simulated minute. Both branches below run exactly one
    // frame, so the pilot steers before each step.
    for (int i = 0; i < 60 * 60 && !player->reachedGoal(); ++i) {
        pilot.steer(*player);
        if (i == 100) {
            playing = frames(1, "level_with_its_time");
        } else {
            frames(1);
        }
    }
    ASSERT_TRUE(player->reachedGoal());
    // The clock in the top bar, in the title's colour, under the level's title.
    engine::OverlayRect& clock = rect("txtTiempo");
    EXPECT_GT(pixelsIn(playing, clock.screenCenter(), clock.screenSize(),
                       [](const std::uint8_t* px) { return px[0] > 200 && px[2] < 120; }),
              40);

    // Reaching the goal and nivelganado are waited for separately; the card's picture comes 110
    // frames after the second.
    for (int i = 0; i < 300 && !player->nivelganado; ++i) frames(1);
    gl::Bitmap won = frames(110, "win_card");
    engine::OverlayRect& card = rect("TarjetaGanado");
    EXPECT_GT(inkIn(won, card.screenCenter(), card.screenSize()).count, 400);
    EXPECT_TRUE(player->winCardRecord->gameObject().activeInHierarchy());
    // Read before the next scene loads, because the player was found in the Game scene.
    const int best = player->clockMs();

    rt_->loadScene(game::scenes::Levels);
    for (int i = 0; i < 5; ++i) frames(1);
    gl::Bitmap menu = frames(40, "level_menu_with_best_times");
    engine::GameObject* button = rt_->world().find("level1");
    ASSERT_TRUE(button);
    // The label must show this run's time, which proves the stored 59990 was replaced.
    EXPECT_EQ(button->findChild("Best")->getComponent<engine::Text>()->text,
              game::formatLevelTime(best));
    engine::OverlayRect& label = *button->findChild("Best")->getComponent<engine::OverlayRect>();
    EXPECT_GT(pixelsIn(menu, label.screenCenter(), label.screenSize(),
                       [](const std::uint8_t* px) { return px[0] < 80 && px[1] < 80; }),
              20);
    EXPECT_TRUE(button->findChild("VerMejor")->activeInHierarchy());
}

}  // namespace
}  // namespace desktop_test
