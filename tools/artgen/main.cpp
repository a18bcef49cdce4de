// maze-artgen: draws the game's pictures and writes them as PNG files.
//
//   maze-artgen --out assets/pictures [--only NAME]
//   maze-artgen --list
//   maze-artgen --ads --out assets [--only NAME]   the house-ad pages' pictures (PNG and JPEG)
//   maze-artgen --icons --out DIR [--only NAME]    the app icon for the desktop's icon theme,
//                                                  maze3d-SIZE.png from 16 to 512 pixels
//
// The drawing is deterministic: running it again gives the committed files back.

#include <stb/stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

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
    if (argc > 1 && std::strcmp(argv[1], "--icons") == 0) {
        std::vector<std::string> names;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            names.push_back("maze3d-" + std::to_string(size));
        generator_cli::Generator icons{
            .tool = "maze-artgen --icons",
            .singular = "icon",
            .plural = "icons",
            .extension = ".png",
            .names = names,
            .write = [](const std::string& name, const std::filesystem::path& file) {
                const int size = std::stoi(name.substr(name.find('-') + 1));
                return writePicture(artgen::drawAppIcon(size), file);
            }};
        argv[1] = argv[0];
        return generator_cli::run(icons, argc - 1, argv + 1);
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
