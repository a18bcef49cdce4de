/*
 * Turns a command line into files on disk, with the actual making left to the caller's write
 * callback. The options are parsed first, and help, version and the name list each print and
 * return before any folder is touched. Otherwise the names are walked in order, each is joined to
 * the folder and extension, and the first failed write ends the run.
 */
#include "tools/generator_cli.hpp"

#include <cstdio>

#include "engine/core/command_line.hpp"

namespace generator_cli {

int run(const Generator& generator, int argc, char** argv) {
    const char* tool = generator.tool.c_str();
    std::string outText;
    std::string only;
    bool list = false;
    engine::CommandLine line(
        generator.tool, generator.tool + ": writes the " + generator.plural + " the game ships");
    line.text("--out", "DIR", "the folder to write them into", "--out needs a folder", outText);
    line.text("--only", "NAME", "only the one named", "--only needs a name", only);
    line.flag("--list", list, "print the names");
    const engine::CommandLine::Parsed parsed = line.parse(argc, argv);
    if (parsed.outcome == engine::CommandLine::Outcome::Help) {
        std::printf("%s", line.help().c_str());
        return 0;
    }
    if (parsed.outcome == engine::CommandLine::Outcome::Version) {
        std::printf("%s\n", line.version().c_str());
        return 0;
    }
    // Tested before the folder check below, so --list works without --out.
    if (parsed.outcome == engine::CommandLine::Outcome::Run && list) {
        for (const std::string& n : generator.names) std::printf("%s\n", n.c_str());
        return 0;
    }
    const std::filesystem::path out = outText;
    if (parsed.outcome == engine::CommandLine::Outcome::Refused || out.empty()) {
        std::fprintf(stderr, "usage: %s --out DIR [--only NAME] | --list\n", tool);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int written = 0;
    for (const std::string& name : generator.names) {
        // An empty filter lets every name through; otherwise the match is exact and
        // case-sensitive.
        if (!only.empty() && name != only) continue;
        std::filesystem::path file = out / (name + generator.extension);
        // Files written before a failure stay in the folder.
        if (!generator.write(name, file)) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, file.c_str());
            return 1;
        }
        ++written;
    }
    // Reached with zero when --only matched nothing, which counts as a bad command line, hence 2.
    if (written == 0) {
        std::fprintf(stderr, "%s: no %s named \"%s\"\n", tool, generator.singular.c_str(),
                     only.c_str());
        return 2;
    }
    std::printf("%s: %d %s in %s\n", tool, written, generator.plural.c_str(), out.c_str());
    return 0;
}

}  // namespace generator_cli
