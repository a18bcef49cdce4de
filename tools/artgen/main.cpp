// maze-artgen: draws the game's pictures and writes them as PNG files.
//
//   maze-artgen --out assets/pictures [--only NAME]
//   maze-artgen --list
//
// The drawing is deterministic: running it again gives the committed files back.

#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/artgen/pictures.hpp"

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
            for (const std::string& n : artgen::pictureNames()) std::printf("%s\n", n.c_str());
            return 0;
        } else {
            std::fprintf(stderr, "usage: maze-artgen --out DIR [--only NAME] | --list\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: maze-artgen --out DIR [--only NAME] | --list\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int written = 0;
    for (const std::string& name : artgen::pictureNames()) {
        if (!only.empty() && name != only) continue;
        artgen::Canvas c = artgen::drawPicture(name);
        std::vector<std::uint8_t> pixels = c.rgba();
        std::filesystem::path file = out / (name + ".png");
        if (!stbi_write_png(file.c_str(), c.width(), c.height(), 4, pixels.data(), c.width() * 4)) {
            std::fprintf(stderr, "maze-artgen: cannot write %s\n", file.c_str());
            return 1;
        }
        ++written;
    }
    if (written == 0) {
        std::fprintf(stderr, "maze-artgen: no picture named \"%s\"\n", only.c_str());
        return 2;
    }
    std::printf("maze-artgen: %d pictures in %s\n", written, out.c_str());
    return 0;
}
