#pragma once
// What the install tests share: a tree the game and the ad server are installed in (a prefix or
// a package's root), and running its programs.

#include <filesystem>
#include <string>
#include <vector>

namespace dist_test {

// Runs a shell command line with its standard error in its output.
struct Ran {
    int exitCode = -1;
    std::string output;
    std::string firstLine() const { return output.substr(0, output.find('\n')); }
};
Ran run(const std::string& commandLine);

// True when `program` is on the PATH.
bool have(const std::string& program);

// What the test run made once for every test (MAZE_DIST_MADE/WHAT: "install" or "packages"),
// else empty: the test makes its own.
std::filesystem::path madeForTheRun(const std::string& what);

// The programs of an installed tree under `prefix` (PREFIX/games/maze3d, PREFIX/bin/...).
struct InstalledTree {
    std::filesystem::path prefix;
    std::filesystem::path game() const { return prefix / MAZE_GAME_DIR / "maze3d"; }
    std::filesystem::path server() const { return prefix / MAZE_PROGRAM_DIR / "maze-adserver"; }
    std::filesystem::path unit() const { return prefix / MAZE_UNIT_DIR / "maze-adserver.service"; }
    std::filesystem::path share() const { return prefix / MAZE_DATA_DIR; }
};

// What the tests check in every installed tree: each program's version, a headless game with
// the embedded ad server (as it ships), and the ad server answering on a free port. Failures
// are reported through GoogleTest, naming `what`.
void expectProgramsRun(const InstalledTree& tree, const std::string& what);

}  // namespace dist_test
