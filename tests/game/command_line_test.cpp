// The maze3d command as a person runs it: what it refuses, and what it does without a display.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using testing_support::CommandResult;
using testing_support::shellQuote;

const std::string kGame = std::string(MAZE_BIN_DIR) + "/maze3d --assets-dir " +
                          shellQuote(MAZE_SOURCE_ASSETS) + " --ad-server off";

app::ParsedOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "maze3d");
    return app::parseOptions(int(args.size()), args.data());
}

// Each mistake is refused before anything runs, with a line saying what is wrong; the same
// options within their bounds are taken.
TEST(CommandLine, WrongArgumentsGetAClearError) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // none: accepted
    } cases[] = {
        {{"--level", "105"}, nullptr},
        {{"--level", "106"}, "--level needs a level number from 1 to 105"},
        {{"--level", "0"}, "--level needs a level number from 1 to 105"},
        {{"--level", "3x"}, "--level needs a level number from 1 to 105"},
        {{"--autoplay", "100-105"}, nullptr},
        {{"--autoplay", "100-110"}, "1 <= A <= B <= 105"},
        {{"--autoplay", "106"}, "1 <= A <= B <= 105"},
        {{"--autoplay", "5-3"}, "1 <= A <= B <= 105"},
        {{"--frames", "5", "--screenshot", "a.png"}, nullptr},
        {{"--headless", "--frames", "5", "--screenshot", "a.png"}, "cannot go with --headless"},
        {{"--autoplay", "1-2", "--frames", "5", "--screenshot", "a.png"}, "--autoplay"},
        {{"--script", "s.txt", "--frames", "5", "--screenshot", "a.png"}, "--script"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames N"},
        {{"--frames", "0", "--screenshot", "a.png"}, "--screenshot needs --frames N"},
    };
    for (const Case& c : cases) {
        app::ParsedOptions parsed = parse(c.args);
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        if (!c.error) {
            EXPECT_TRUE(parsed.options) << line << parsed.error;
            continue;
        }
        EXPECT_FALSE(parsed.options) << line;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << line << parsed.error;
    }
}

// A value is taken written either way, and the last one given counts.
TEST(CommandLine, ValuesAreTakenInBothSpellings) {
    app::ParsedOptions parsed = parse({"--level=7", "--data-dir", "/tmp/a", "--frames=3",
                                       "--frames", "4", "--sdk-latency=2.5", "--ad-server=off"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->level, 7);
    EXPECT_EQ(parsed.options->dataDir, "/tmp/a");
    EXPECT_EQ(parsed.options->frames, 4);
    EXPECT_EQ(parsed.options->sdk.latencySeconds, 2.5);
    EXPECT_EQ(parsed.options->adServer, "off");
}

// What the command answers, as a person or a script sees it: the first line it writes and its
// exit status.
TEST(CommandLine, TheCommandAnswersWithOneLineAndItsStatus) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* firstLine;  // a regular expression
    } cases[] = {
        {"--version", 0, R"(maze3d [0-9]+\.[0-9]+\.[0-9]+, revision ([0-9a-f]{12}|unknown))"},
        {"--help", 0, "maze3d: .*"},
        {"--headless --level=105 --frames=1", 0, ".*"},
        {"--headless --level 105 --frames 1", 0, ".*"},
        {"--level=106", 2, "maze3d: --level needs a level number from 1 to 105"},
        {"--headless --frames", 2, "maze3d: --frames needs a count of frames"},
        {"--data-dir= --headless", 2, "maze3d: --data-dir needs a value"},
        {"--headless --bogus", 2, "maze3d: unknown option --bogus"},
        {"--headless stray", 2, "maze3d: unknown option stray"},
        {"--sdk-fill=admob=2", 2,
         "maze3d: --sdk-fill: fill rate \"2\" is not a number from 0 to 1"},
    };
    for (const Case& c : cases) {
        testing_support::TempFolder data;
        CommandResult out =
            testing_support::runCommand(kGame + " --data-dir " + shellQuote(data.path().string()) +
                                        " " + c.arguments + " 2>&1");
        EXPECT_EQ(out.exitCode, c.exitCode) << c.arguments << "\n" << out.output;
        const std::string first = out.output.substr(0, out.output.find('\n'));
        EXPECT_TRUE(std::regex_match(first, std::regex(c.firstLine))) << c.arguments << "\n"
                                                                      << out.output;
    }
}

// A script that cannot be read stops the run before it starts, saying why.
TEST(CommandLine, AScriptThatIsNotAFileIsRefused) {
    testing_support::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "steps");
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {{"steps", "it is a folder"}, {"missing.txt", "there is no such file"}};
    for (const Case& c : cases) {
        std::string script = (folder.path() / c.name).string();
        CommandResult out = testing_support::runCommand(
            kGame + " --headless --data-dir " + shellQuote(folder.path().string()) + " --script " +
            shellQuote(script) + " 2>&1");
        EXPECT_EQ(out.exitCode, 2) << out.output;
        EXPECT_NE(out.output.find("cannot read the script " + script + ": " + c.why),
                  std::string::npos)
            << out.output;
    }
}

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
