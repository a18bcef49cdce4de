// The committed pictures and sounds are what the generators make: whoever changes a generator
// regenerates the files (tools/artgen, tools/soundgen) in the same change.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gl/bitmap.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_folder.hpp"
#include "tools/artgen/ad_pictures.hpp"
#include "tools/artgen/pictures.hpp"
#include "tools/soundgen/synth.hpp"

namespace {

const std::filesystem::path kAssets = MAZE_SOURCE_ASSETS;

// Decoded pixels are compared, not file bytes, so a PNG packed differently still passes if it
// shows the same picture.
TEST(GeneratedAssets, EveryPictureIsWhatArtgenDraws) {
    for (const std::string& name : artgen::pictureNames()) {
        std::string error;
        auto file = gl::readBitmap(kAssets / "pictures" / (name + ".png"), error);
        ASSERT_TRUE(file) << name << ": " << error;
        artgen::Canvas drawn = artgen::drawPicture(name);
        // Both sizes must match before the loop below, which walks the drawn pixels and reads the
        // file's at the same index.
        ASSERT_EQ(file->width, drawn.width()) << name;
        ASSERT_EQ(file->height, drawn.height()) << name;
        std::vector<std::uint8_t> pixels = drawn.rgba();
        // The largest difference in any one channel byte decides: 200 against 201 gives 1 and
        // passes, 200 against 203 gives 3 and fails.
        int worst = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(pixels[i]) - int(file->pixels[i])));
        // One step of rounding is allowed between compilers; a changed drawing is far more.
        EXPECT_LE(worst, 1) << name << " differs from its generator: run maze-artgen";
    }
}

TEST(GeneratedAssets, EveryAdPagePictureIsWhatArtgenDraws) {
    for (const std::string& name : artgen::adPictureNames()) {
        std::string error;
        // These names carry their own folder and extension, so nothing is added to them, and the
        // extension picks the comparison below.
        auto file = gl::readBitmap(kAssets / name, error);
        ASSERT_TRUE(file) << name << ": " << error;
        artgen::Canvas drawn = artgen::drawAdPicture(name);
        ASSERT_EQ(file->width, drawn.width()) << name;
        ASSERT_EQ(file->height, drawn.height()) << name;
        std::vector<std::uint8_t> pixels = drawn.rgba();
        // A JPEG keeps the picture within its losses; a PNG keeps every pixel.
        const bool jpeg = name.ends_with(".jpg");
        // The total serves the JPEG check, which is on the mean; the worst byte serves the PNG
        // check.
        double total = 0;
        int worst = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // Every fourth byte is alpha, which a JPEG cannot hold, so it is left out of the sum.
            if (jpeg && i % 4 == 3) continue;
            // For a JPEG this value is replaced by one scaled by the pixel's own alpha. That byte
            // sits at i - i % 4 + 3: for i = 9 it is 11. A colour of 200 with alpha 128 becomes
            // 200 * 128 / 255 = 100.
            int d = std::abs(int(pixels[i]) - int(file->pixels[i]));
            // JPEG has no alpha: compare what shows over black.
            if (jpeg)
                d = std::abs(int(pixels[i]) * pixels[i - i % 4 + 3] / 255 - int(file->pixels[i]));
            worst = std::max(worst, d);
            total += d;
        }
        // The divisor still counts the skipped alpha bytes, so a colour difference of 4 throughout
        // gives 12 / 4 = 3.0 and just fails.
        if (jpeg)
            EXPECT_LT(total / double(pixels.size()), 3.0) << name << ": run maze-artgen --ads";
        else
            EXPECT_LE(worst, 1) << name << " differs from its generator: run maze-artgen --ads";
    }
}

TEST(GeneratedAssets, EveryClipIsWhatSoundgenMakes) {
    for (const std::string& name : soundgen::clipNames()) {
        std::ifstream in(kAssets / "sounds" / (name + ".wav"), std::ios::binary);
        ASSERT_TRUE(in) << name;
        // The empty braces make the end-of-stream iterator, so the vector takes the whole file.
        std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::uint8_t> made = soundgen::wavFile(soundgen::synthesize(name));
        // Equal sizes let the loop and the header comparison index both buffers with the same
        // positions.
        ASSERT_EQ(file.size(), made.size()) << name << ": run maze-soundgen";
        int worst = 0;
        // Samples start after the 44 header bytes and take two bytes each; i + 1 keeps the second
        // byte inside the buffer.
        for (std::size_t i = 44; i + 1 < file.size(); i += 2) {
            // Joins the low byte and the high byte into a signed sample. FF FF is -1, one step
            // from 00 00, where comparing byte by byte would see a difference of 255.
            auto sample = [](const std::vector<std::uint8_t>& b, std::size_t k) {
                return int(std::int16_t(b[k] | (b[k + 1] << 8)));
            };
            worst = std::max(worst, std::abs(sample(file, i) - sample(made, i)));
        }
        // The header gets no rounding allowance: its sizes and format must match byte for byte.
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + 44, made.begin())) << name;
        EXPECT_LE(worst, 1) << name << " differs from its generator: run maze-soundgen";
    }
}

TEST(GeneratedAssets, TheGameFindsWhatItNames) {
    const auto& pictures = artgen::pictureNames();
    for (const char* needed :
         {"joystick_on", "joystick_off", "phone_on", "phone_off", "lock", "win", "joystick_base",
          "joystick_knob", "app_icon", "badge_new", "badge_nuevo", "map_button"})
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), needed), pictures.end()) << needed;

    std::vector<std::vector<float>> knocks;
    for (const char* clip : {"music", "win", "knock1", "knock2", "knock3", "knock4", "countdown"}) {
        SDL_AudioSpec spec;
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        std::string file = (kAssets / "sounds" / (std::string(clip) + ".wav")).string();
        ASSERT_NE(SDL_LoadWAV(file.c_str(), &spec, &data, &bytes), nullptr) << clip;
        // The samples can go at once, because the checks below use only the format and the byte
        // count.
        SDL_FreeWAV(data);
        // Small files: mono, 22 kHz, 16-bit; the music loop at most eight seconds.
        EXPECT_EQ(spec.channels, 1) << clip;
        EXPECT_EQ(spec.freq, 22050) << clip;
        EXPECT_EQ(SDL_AUDIO_BITSIZE(spec.format), 16) << clip;
        if (std::string(clip) == "music") {
            // At two bytes a sample, 352800 bytes / 2 / 22050 is exactly 8 seconds, the longest
            // that passes.
            EXPECT_LE(bytes / 2.0 / spec.freq, 8.0);
        }
        // Only the four knocks are kept, in list order, so knocks[0] is knock1 and the messages
        // below add one.
        if (std::string(clip).rfind("knock", 0) == 0) knocks.push_back(soundgen::synthesize(clip));
    }
    // Starting b at a + 1 compares each pair once: six pairs for four knocks. A knock identical to
    // another would be no variation.
    for (std::size_t a = 0; a < knocks.size(); ++a)
        for (std::size_t b = a + 1; b < knocks.size(); ++b)
            EXPECT_NE(knocks[a], knocks[b]) << "knock" << a + 1 << " and knock" << b + 1;
}

}  // namespace

// The generators' command line: what each line answers, and a value given either way.
TEST(GeneratedAssets, TheGeneratorsAnswerTheirCommandLine) {
    testing_support::TempFolder folder;
    const std::filesystem::path out = folder.path() / "pictures";
    const std::string artgen = std::string(MAZE_BIN_DIR) + "/maze-artgen";
    const std::string usage = "usage: maze-artgen --out DIR [--only NAME] | --list";
    struct Case {
        std::string args;
        int exitCode;
        std::string firstLine;
    };
    // The output folder is given once with "=" and once with a space, and both must be understood:
    // the second gets as far as the complaint about the picture's name instead of the usage line.
    for (const Case& c : std::vector<Case>{
             {"--list", 0, "joystick_on"},
             {"--version", 0, ""},
             {"--out=" + out.string() + " --only=close", 0,
              "maze-artgen: 1 pictures in " + out.string()},
             {"--out " + out.string() + " --only nothing", 2,
              "maze-artgen: no picture named \"nothing\""},
             {"--out", 2, usage},
             {"--only close", 2, usage},
             {"--frobnicate", 2, usage},
         }) {
        // Error output is merged into the captured text, so complaints and normal answers are
        // checked the same way.
        testing_support::CommandResult r =
            testing_support::runCommand(artgen + " " + c.args + " 2>&1");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        const std::string first = r.output.substr(0, r.output.find('\n'));
        // An empty firstLine stands for the version answer: only the program name at its start is
        // checked, so a new version number does not break the test.
        if (c.firstLine.empty())
            EXPECT_EQ(first.rfind("maze-artgen ", 0), 0u) << first;
        else
            EXPECT_EQ(first, c.firstLine) << c.args;
    }
    // Written by the "--only=close" case, the one line in the table that asks for a picture and
    // succeeds.
    EXPECT_TRUE(std::filesystem::is_regular_file(out / "close.png"));
}
