#include <gtest/gtest.h>

#include <cstdio>

#include "app/autoplay.hpp"
#include "game/flow/stored_settings.hpp"
#include "tests/support/harness.hpp"

namespace {

using testing_support::GameHarness;

// Plays through the real menus and physics, steering only with the joystick.
TEST(Autoplay, WinsTheFirstLevelsFromAFreshInstallThroughTheMenus) {
    GameHarness h;
    h.boot();
    std::FILE* out = std::tmpfile();
    app::AutoplayDriver driver(1, 3, out);
    for (int frame = 0; frame < 60 * 400 && !driver.done(); ++frame) {
        driver.beforeFrame(h.rt());
        h.step();
    }
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.won(), 3);
    EXPECT_EQ(driver.exitCode(), 0);
    EXPECT_EQ(h.setting(game::keys::LevelPassed), 3);
    std::rewind(out);
    char buffer[4096] = {};
    std::fread(buffer, 1, sizeof buffer - 1, out);
    std::fclose(out);
    std::string text = buffer;
    EXPECT_NE(text.find("level 1 won in "), std::string::npos) << text;
    EXPECT_NE(text.find("won 3 of 3 levels"), std::string::npos) << text;
}

}  // namespace
