#include <gtest/gtest.h>

#include <cstdio>

#include "app/autoplay.hpp"
#include "engine/input/input.hpp"
#include "engine/overlay/joystick.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/player_interaction.hpp"
#include "tests/support/command.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using testing_support::GameHarness;

// Plays through the real menus and physics in the control mode the player left stored: the
// joystick (the default), or tilting the phone, where the joystick is hidden and does nothing.
TEST(Autoplay, WinsTheFirstLevelsThroughTheMenusInTheStoredControlMode) {
    for (int mode : {1, 0}) {
        GameHarness h;
        h.setSetting(game::keys::modoJuego, mode);
        h.boot();
        std::FILE* out = std::tmpfile();
        app::AutoplayDriver driver(1, 3, out);
        bool tilted = false, stickMoved = false;
        // The cap of 24000 frames turns a stuck run into a failed done() check instead of an
        // endless loop.
        for (int frame = 0; frame < 60 * 400 && !driver.done(); ++frame) {
            driver.beforeFrame(h.rt());
            h.step();
            tilted = tilted || h.rt().input().acceleration().x != 0 ||
                     h.rt().input().acceleration().y != 0;
            // Looked up anew each frame, since scenes change during the run and there may be no
            // player.
            if (auto* player = h.world().findComponent<game::PlayerInteraction>())
                stickMoved =
                    stickMoved ||
                    (player->js && (player->js->horizontal() != 0 || player->js->vertical() != 0));
        }
        EXPECT_TRUE(driver.done()) << mode;
        EXPECT_EQ(driver.won(), 3) << mode;
        EXPECT_EQ(driver.exitCode(), 0) << mode;
        EXPECT_EQ(h.setting(game::keys::LevelPassed), 3) << mode;
        EXPECT_EQ(h.setting(game::keys::modoJuego), mode) << "the player's choice is kept";
        // Equality checks both ways: mode 0 must tilt, mode 1 must not.
        EXPECT_EQ(tilted, mode == 0) << mode;
        EXPECT_EQ(stickMoved, mode == 1) << mode;
        std::rewind(out);
        // Zero-filled and read one byte short, so the text stays terminated.
        char buffer[4096] = {};
        std::fread(buffer, 1, sizeof buffer - 1, out);
        std::fclose(out);
        std::string text = buffer;
        EXPECT_NE(text.find("level 1 won in "), std::string::npos) << text;
        EXPECT_NE(text.find("won 3 of 3 levels"), std::string::npos) << text;
    }
}

// The binary as a person starts it, with the ads on (the embedded ad server, the default) and
// the data in the user's folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME): the autopilot closes every
// ad that covers the game (a house interstitial when the SDKs have nothing), answers the consent
// popup where it asks, and wins every level; the log holds no error and no warning.
TEST(Autoplay, WinsWithTheAdsOnAndLogsNoErrorOrWarning) {
    using testing_support::shellQuote;
    struct Case {
        const char* arguments;
        const char* summary;
        const char* logged;  // what shows which ad it met
    } cases[] = {
        {"--autoplay 1-105", "won 105 of 105 levels", "aaa: Lanzando Inter Admob"},
        {"--autoplay 1-3 --sdk-fill admob=0,unity=0", "won 3 of 3 levels",
         "aaa PubliController-94: Interstitial Abierto: Nuestra"},
        {"--autoplay 1-3 --locale de_DE", "won 3 of 3 levels", "YOQUESE: EU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        testing_support::TempFolder home;
        const std::string log = (home.path() / "log.txt").string();
        testing_support::CommandResult run = testing_support::runCommand(
            "XDG_DATA_HOME=" + shellQuote((home.path() / "data").string()) +
            " XDG_CONFIG_HOME=" + shellQuote((home.path() / "config").string()) + " " +
            shellQuote(std::string(MAZE_BIN_DIR) + "/maze3d") + " --headless " + c.arguments +
            " 2>" + shellQuote(log));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.summary), std::string::npos) << run.output;
        testing_support::CommandResult problems =
            testing_support::runCommand("grep -E '^(ERROR|WARN)' " + shellQuote(log));
        EXPECT_EQ(problems.output, "");
        EXPECT_EQ(testing_support::runCommand("grep -c -F " + shellQuote(c.logged) + " " +
                                              shellQuote(log))
                      .exitCode,
                  0);
    }
}

}  // namespace
