// The maze3d binary in a window on the virtual display: ended by a signal as a desktop session or
// a terminal ends it, it leaves at once, normally, with what it had not saved yet on disk; and
// the autopilot plays in it with the ads on, closing what covers the game itself.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "engine/store/settings_store.hpp"
#include "tests/desktop/screenshot/virtual_display.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace desktop_test {
namespace {

// maze3d in a window, its log read line by line.
testing_support::ChildProcess runningGame(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(MAZE_BIN_DIR) + "/maze3d");
    return testing_support::ChildProcess(std::move(args),
                                         testing_support::ChildProcess::Reads::StandardError);
}

TEST(WindowSignals, SigintAndSigtermEndTheWindowSavingTheSettings) {
    VirtualDisplay& display = VirtualDisplay::get();
    if (!display.available()) GTEST_SKIP() << "no display: " << display.problem();
    for (int signal : {SIGINT, SIGTERM}) {
        testing_support::TempFolder data;
        // --level stores the level to play without flushing it: only a clean end saves it.
        testing_support::ChildProcess game =
            runningGame({"--level", "7", "--ad-server", "off", "--data-dir", data.path().string(),
                         "--assets-dir", MAZE_SOURCE_ASSETS});
        ASSERT_TRUE(game.waitForLine("Cargando nivel 7")) << game.log();
        EXPECT_EQ(game.stopWith(signal), 0) << strsignal(signal);
        game.waitForLine("stopped by a signal");
        EXPECT_NE(game.log().find("stopped by a signal"), std::string::npos) << game.log();
        EXPECT_EQ(engine::SettingsStore(data.path() / "settings.txt").getInt("clevel"), 7)
            << strsignal(signal);
    }
}

// The networks of the SDKs have nothing, so the level menu gets a house interstitial in a web
// page; the autopilot taps its close button, as it taps the SDKs' when they show one.
TEST(WindowAutoplay, WinsItsLevelsWithTheAdsOnClosingWhatCoversTheGame) {
    VirtualDisplay& display = VirtualDisplay::get();
    if (!display.available()) GTEST_SKIP() << "no display: " << display.problem();
    testing_support::TempFolder data;
    testing_support::ChildProcess game(
        {std::string(MAZE_BIN_DIR) + "/maze3d", "--autoplay", "1-3", "--sdk-fill",
         "admob=0,unity=0", "--data-dir", data.path().string(), "--assets-dir", MAZE_SOURCE_ASSETS},
        testing_support::ChildProcess::Reads::StandardOutput);
    EXPECT_TRUE(game.waitForLine("won 3 of 3 levels", 240)) << game.log();
    EXPECT_EQ(game.stopWith(SIGTERM), 0);
    EXPECT_EQ(engine::SettingsStore(data.path() / "settings.txt").getInt("LevelPassed"), 3);
}

}  // namespace
}  // namespace desktop_test
