// The maze3d command as a person runs it: what it does without a display.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/command.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using testing_support::CommandResult;
using testing_support::shellQuote;

const std::string kGame = std::string(MAZE_BIN_DIR) + "/maze3d --assets-dir " +
                          shellQuote(MAZE_SOURCE_ASSETS) + " --ad-server off";

// Run with nothing to show a window on, the game says so and lets the autopilot play the first
// levels in the terminal (from the level asked for, if one was), never touching the player's
// progress; a screenshot cannot be had.
TEST(CommandLine, WithoutADisplayTheAutopilotPlaysInstead) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* output;
    } cases[] = {
        {"", 0, "won 3 of 3 levels"},
        {"--level 104", 0, "level 105 won"},
        {"--frames 10 --screenshot shot.png", 1, "no screenshot to take"},
    };
    for (const Case& c : cases) {
        testing_support::TempFolder data;
        CommandResult out = testing_support::runCommand(
            "cd " + shellQuote(data.path().string()) +
            " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + kGame + " --data-dir " +
            shellQuote(data.path().string()) + " " + c.arguments + " 2>&1");
        EXPECT_EQ(out.exitCode, c.exitCode) << c.arguments << "\n" << out.output;
        EXPECT_NE(out.output.find("no window could be opened"), std::string::npos) << out.output;
        EXPECT_NE(out.output.find(c.output), std::string::npos) << c.arguments << "\n"
                                                                << out.output;
        EXPECT_FALSE(std::filesystem::exists(data.path() / "settings.txt")) << c.arguments;
        EXPECT_FALSE(std::filesystem::exists(data.path() / "shot.png")) << c.arguments;
    }
}

}  // namespace
