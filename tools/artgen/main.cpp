// maze-artgen: draws the game's pictures and writes them as PNG files.
//
//   maze-artgen --out assets/pictures [--only NAME]
//   maze-artgen --list
//
// The drawing is deterministic: running it again gives the committed files back.

#include <stb/stb_image_write.h>

#include "tools/artgen/pictures.hpp"
#include "tools/generator_cli.hpp"

int main(int argc, char** argv) {
    generator_cli::Generator pictures{
        .tool = "maze-artgen",
        .singular = "picture",
        .plural = "pictures",
        .extension = ".png",
        .names = artgen::pictureNames(),
        .write = [](const std::string& name, const std::filesystem::path& file) {
            artgen::Canvas c = artgen::drawPicture(name);
            std::vector<std::uint8_t> pixels = c.rgba();
            return stbi_write_png(file.c_str(), c.width(), c.height(), 4, pixels.data(),
                                  c.width() * 4) != 0;
        }};
    return generator_cli::run(pictures, argc, argv);
}
