// maze-soundgen: synthesises the game's sounds and writes them as WAV files.
//
//   maze-soundgen --out assets/sounds [--only NAME]
//   maze-soundgen --list
//
// Deterministic: running it again gives the committed files back byte for byte.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/soundgen/synth.hpp"

int main(int argc, char** argv) {
    std::filesystem::path out;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--list") {
            for (const std::string& n : soundgen::clipNames()) std::printf("%s\n", n.c_str());
            return 0;
        } else {
            out.clear();
            break;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: maze-soundgen --out DIR [--only NAME] | --list\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int written = 0;
    for (const std::string& name : soundgen::clipNames()) {
        if (!only.empty() && name != only) continue;
        std::vector<std::uint8_t> bytes = soundgen::wavFile(soundgen::synthesize(name));
        std::filesystem::path file = out / (name + ".wav");
        std::ofstream f(file, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) {
            std::fprintf(stderr, "maze-soundgen: cannot write %s\n", file.c_str());
            return 1;
        }
        ++written;
    }
    if (written == 0) {
        std::fprintf(stderr, "maze-soundgen: no clip named \"%s\"\n", only.c_str());
        return 2;
    }
    std::printf("maze-soundgen: %d clips in %s\n", written, out.c_str());
    return 0;
}
