// maze-artgen: draws the game's pictures and writes them as PNG files.
//
//   maze-artgen --out assets/pictures [--only NAME]
//   maze-artgen --list
//   maze-artgen --ads --out assets [--only NAME]   the house-ad pages' pictures (PNG and JPEG)
//
// The drawing is deterministic: running it again gives the committed files back.

#include <stb/stb_image_write.h>

#include <cstring>

#include "tools/artgen/ad_pictures.hpp"
#include "tools/artgen/pictures.hpp"
#include "tools/generator_cli.hpp"

namespace {

bool writePicture(const artgen::Canvas& c, const std::filesystem::path& file) {
    std::vector<std::uint8_t> pixels = c.rgba();
    if (file.extension() == ".jpg")
        return stbi_write_jpg(file.c_str(), c.width(), c.height(), 4, pixels.data(), 90) != 0;
    return stbi_write_png(file.c_str(), c.width(), c.height(), 4, pixels.data(), c.width() * 4) !=
           0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--ads") == 0) {
        generator_cli::Generator ads{
            .tool = "maze-artgen --ads",
            .singular = "picture",
            .plural = "pictures",
            .extension = "",
            .names = artgen::adPictureNames(),
            .write = [](const std::string& name, const std::filesystem::path& file) {
                return writePicture(artgen::drawAdPicture(name), file);
            }};
        argv[1] = argv[0];
        return generator_cli::run(ads, argc - 1, argv + 1);
    }
    generator_cli::Generator pictures{
        .tool = "maze-artgen",
        .singular = "picture",
        .plural = "pictures",
        .extension = ".png",
        .names = artgen::pictureNames(),
        .write = [](const std::string& name, const std::filesystem::path& file) {
            return writePicture(artgen::drawPicture(name), file);
        }};
    return generator_cli::run(pictures, argc, argv);
}
