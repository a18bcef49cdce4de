#pragma once
// The command line shared by the asset generators: each draws or synthesises named files, and
// this writes them into a folder.
//
//   TOOL --out DIR [--only NAME]   writes every file (or the one named) as DIR/NAME.EXT
//   TOOL --list                    prints the names
//   TOOL --help, TOOL --version    the options, the build's version
//
// Exit codes: 0 done, 1 a file could not be written, 2 a bad command line or an unknown name.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace generator_cli {

struct Generator {
    std::string tool = {};       // the command's name, as its messages say it
    std::string singular = {};   // what it makes: "picture"
    std::string plural = {};     // "pictures"
    std::string extension = {};  // of the files it writes: ".png"
    std::vector<std::string> names = {};
    // Makes the named file at `file`; false when it could not be written.
    std::function<bool(const std::string& name, const std::filesystem::path& file)> write = {};
};

// Runs the command line; returns the exit code.
int run(const Generator& generator, int argc, char** argv);

}  // namespace generator_cli
