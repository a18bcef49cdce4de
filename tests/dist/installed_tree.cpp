/*
 * Runs shell commands for the install and package tests and puts the programs of an installed tree
 * through one common check. Commands that end by themselves go through run(); the standalone ad
 * server keeps running until it is signalled, so it is a child process instead. The game's data
 * and the server's database share one temporary folder. The checks do not stop at the first
 * failure, so one run can report several broken programs.
 */
#include "tests/dist/installed_tree.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>

#include "tests/support/child_process.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_folder.hpp"

namespace dist_test {

using testing_support::shellQuote;

Ran run(const std::string& commandLine) {
    // Being last on the line, the redirection applies to the final command of a chain joined with
    // &&.
    testing_support::CommandResult r = testing_support::runCommand(commandLine + " 2>&1");
    return {r.exitCode, r.output};
}

bool have(const std::string& program) {
    // command -v is built into the shell, so the lookup needs no other program. The exit code
    // alone answers.
    return run("command -v " + shellQuote(program) + " >/dev/null").exitCode == 0;
}

std::filesystem::path madeForTheRun(const std::string& what) {
    const char* made = std::getenv("MAZE_DIST_MADE");
    // Unset and empty both mean that nothing was made beforehand.
    if (!made || !*made) return {};
    const std::filesystem::path folder = std::filesystem::path(made) / what;
    // A folder missing under a set variable also gives an empty path, so the caller falls back to
    // making its own.
    return std::filesystem::is_directory(folder) ? folder : std::filesystem::path();
}

void expectProgramsRun(const InstalledTree& tree, const std::string& what) {
    // regex_match has to cover the whole line: "maze3d 1.2.3, revision unknown" passes, while any
    // text after the revision fails.
    const std::string version = R"( [0-9]+\.[0-9]+\.[0-9]+, revision ([0-9a-f]{12}|unknown))";
    const Ran gameVersion = run(shellQuote(tree.game().string()) + " --version");
    EXPECT_EQ(gameVersion.exitCode, 0) << what << "\n" << gameVersion.output;
    EXPECT_TRUE(std::regex_match(gameVersion.firstLine(), std::regex("maze3d" + version)))
        << what << "\n"
        << gameVersion.output;
    const Ran serverVersion = run(shellQuote(tree.server().string()) + " --version");
    EXPECT_EQ(serverVersion.exitCode, 0) << what << "\n" << serverVersion.output;
    EXPECT_TRUE(std::regex_match(serverVersion.firstLine(), std::regex("maze-adserver" + version)))
        << what << "\n"
        << serverVersion.output;

    // The game as it ships: its data and its embedded ad server's module found from where it
    // is installed, a level played to its first frames with the ads on.
    testing_support::TempFolder data;
    const Ran game = run(shellQuote(tree.game().string()) + " --headless --level 1 --frames 120" +
                         " --data-dir " + shellQuote(data.path().string()));
    EXPECT_EQ(game.exitCode, 0) << what << "\n" << game.output;
    // These are texts the programs print, so rewording them there means changing them here.
    EXPECT_NE(game.output.find("Cargando nivel 1"), std::string::npos) << what << "\n"
                                                                       << game.output;
    EXPECT_NE(game.output.find("adserver: GET /get_app_cliente"), std::string::npos)
        << what << ": the embedded ad server did not answer\n"
        << game.output;
    // An exit code of 0 does not rule out logged errors, so the output of both streams is searched
    // too.
    EXPECT_EQ(game.output.find("ERROR"), std::string::npos) << what << "\n" << game.output;

    // The ad server on its own, with the sample data it finds beside itself.
    testing_support::ChildProcess server(
        {tree.server().string(), "--db", (data.path() / "ads.db").string(), "--port", "0"},
        testing_support::ChildProcess::Reads::StandardOutput);
    // Port 0 lets the system pick a free port, so the line is compared only up to the colon. rfind
    // from position 0 matches at the start or not at all.
    EXPECT_EQ(server.nextLine(10).rfind("listening on http://127.0.0.1:", 0), 0u) << what << "\n"
                                                                                  << server.log();
    EXPECT_EQ(server.stopWith(SIGTERM), 0) << what;
}

}  // namespace dist_test
