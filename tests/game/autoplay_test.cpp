/*
 * Runs the autoplay driver against a full game harness, once per stored control mode, and checks
 * its result, the saved progress and the kind of input it produced. In each frame the driver acts
 * first and the harness then steps the game, so input is sampled after the step.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "app/autoplay.hpp"
#include "engine/input/input.hpp"
#include "engine/overlay/joystick.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/player_interaction.hpp"
#include "tests/support/harness.hpp"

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

}  // namespace
