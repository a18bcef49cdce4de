// maze-soundgen: synthesises the game's sounds and writes them as WAV files.
//
//   maze-soundgen --out assets/sounds [--only NAME]
//   maze-soundgen --list
//
// Deterministic: running it again gives the committed files back byte for byte.

#include <fstream>

#include "tools/generator_cli.hpp"
#include "tools/soundgen/synth.hpp"

int main(int argc, char** argv) {
    generator_cli::Generator clips{
        .tool = "maze-soundgen",
        .singular = "clip",
        .plural = "clips",
        .extension = ".wav",
        .names = soundgen::clipNames(),
        .write = [](const std::string& name, const std::filesystem::path& file) {
            std::vector<std::uint8_t> bytes = soundgen::wavFile(soundgen::synthesize(name));
            std::ofstream f(file, std::ios::binary);
            f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            return bool(f);
        }};
    return generator_cli::run(clips, argc, argv);
}
