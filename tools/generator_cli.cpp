/*
 * Reads the options, then goes through the generator's names in order and calls its write function
 * for each one selected, stopping at the first failure.
 */
#include "tools/generator_cli.hpp"

#include <cstdio>

namespace generator_cli {

int run(const Generator& generator, int argc, char** argv) {
    const char* tool = generator.tool.c_str();
    std::filesystem::path out;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--list") {
            // Acts as soon as it is reached, so arguments after it are not looked at.
            for (const std::string& n : generator.names) std::printf("%s\n", n.c_str());
            return 0;
        } else {
            // An unknown argument, or an option without its value, drops the folder so that the
            // check below prints the usage.
            out.clear();
            break;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: %s --out DIR [--only NAME] | --list\n", tool);
        return 2;
    }
    std::error_code ec;
    // An error isn't reported here; a folder that can't be used shows up when the first file fails
    // to write.
    std::filesystem::create_directories(out, ec);
    int written = 0;
    for (const std::string& name : generator.names) {
        if (!only.empty() && name != only) continue;
        std::filesystem::path file = out / (name + generator.extension);
        if (!generator.write(name, file)) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, file.c_str());
            return 1;
        }
        ++written;
    }
    // Nothing matched the name given with --only.
    if (written == 0) {
        std::fprintf(stderr, "%s: no %s named \"%s\"\n", tool, generator.singular.c_str(),
                     only.c_str());
        return 2;
    }
    std::printf("%s: %d %s in %s\n", tool, written, generator.plural.c_str(), out.c_str());
    return 0;
}

}  // namespace generator_cli
