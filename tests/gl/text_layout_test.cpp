/*
 * Checks the path from text to placed glyphs: loading a font file, decoding UTF-8 into code
 * points, then wrapping and aligning them in a box. Damaged fonts and broken byte sequences are
 * fed in too, and must give a refusal or replacement characters. The layout tests share one font
 * loaded for the whole suite and compare layouts with each other or with the font's own metrics,
 * so they hold no glyph widths of their own.
 */
#include "platform/gl/text_layout.hpp"
#include "tests/support/log_capture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/log.hpp"
#include "platform/gl/font.hpp"

namespace gl {
namespace {

using engine::TextAlign;

// The font is static, so it is loaded once and shared by the suite's tests, which must leave it
// unchanged.
class TextLayoutTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        font_ = new Font;
        ASSERT_TRUE(font_->load(std::string(MAZE_SOURCE_ASSETS) + "/fonts/DejaVuSans.ttf"));
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    // The lines of a layout, as the baselines its glyphs sit on.
    static std::vector<float> baselines(const TextLayout& l) {
        // Glyphs come line by line, so a new y starts a new line. A line without glyphs leaves no
        // entry here, though it does count in lineCount.
        std::vector<float> out;
        for (const PlacedGlyph& g : l.glyphs)
            if (out.empty() || g.y != out.back()) out.push_back(g.y);
        return out;
    }
    static Font* font_;
};
Font* TextLayoutTest::font_ = nullptr;

TEST_F(TextLayoutTest, TheBundledFontsHaveTheSpanishLetters) {
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        Font f;
        ASSERT_TRUE(f.load(std::string(MAZE_SOURCE_ASSETS) + "/fonts/" + file));
        // Index 0 is the TrueType glyph for a missing character, so any other index means that the
        // font has the letter.
        for (char32_t c : decodeUtf8("áéíóúüñÁÉÍÓÚÜÑ¿¡"))
            EXPECT_NE(f.glyphIndex(c), 0) << file << " lacks U+" << std::hex << unsigned(c);
    }
}

TEST_F(TextLayoutTest, ACutOrDamagedFontFileIsRefusedAndLogged) {
    const std::filesystem::path source = std::string(MAZE_SOURCE_ASSETS) + "/fonts/DejaVuSans.ttf";
    std::ifstream in(source, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), {}};
    std::string lying = whole;
    // The file header takes 12 bytes, and the first table's record holds a 4-byte tag and a 4-byte
    // checksum before its offset. This sets the high byte of that big-endian offset, making it at
    // least 0x7f000000.
    lying[12 + 8] = '\x7f';  // the first table starts far past the end
    // The cuts fall at different depths: no data, one byte short of the 12-byte header, and then
    // ever further into the file.
    const std::string damaged[] = {"",
                                   whole.substr(0, 11),
                                   whole.substr(0, 300),
                                   whole.substr(0, 3000),
                                   whole.substr(0, whole.size() / 2),
                                   lying};
    // The process id keeps test runs that go on at the same time from overwriting each other's
    // file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("maze-font-" + std::to_string(::getpid()) + ".ttf");
    for (const std::string& bytes : damaged) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before load reads them.
        std::ofstream(file, std::ios::binary) << bytes;
        testing_support::LogCapture::start();
        Font f;
        EXPECT_FALSE(f.load(file)) << bytes.size() << " bytes";
        // After a refused load the font still answers lookups, with the missing glyph.
        EXPECT_EQ(f.glyphIndex(U'a'), 0);
        EXPECT_TRUE(testing_support::LogCapture::contains("is not a TrueType font"))
            << bytes.size() << " bytes";
    }
    std::filesystem::remove(file);
}

// Each byte that fits no valid sequence gives its own U+FFFD, so the three bytes of a surrogate
// give three, while a lead byte cut short gives one. Decoding goes on after the bad byte: the "b"
// survives.
TEST_F(TextLayoutTest, DecodesUtf8AndReplacesWhatIsBroken) {
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"¿Año?", U"¿Año?"},
        {"a\xff"
         "b",
         U"a\uFFFDb"},
        {"\xc3", U"\uFFFD"},                      // cut short
        {"\xc0\xaf", U"\uFFFD\uFFFD"},            // an overlong '/'
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a lone surrogate
        {"\xf0\x9f\x8e\xb2", U"\U0001F3B2"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

TEST_F(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    const std::string text = "Inclina el teléfono o usa el joystick para mover la bola.";
    const float px = 26, width = 300;
    TextLayout l = layoutText(*font_, text, px, {width, 400}, TextAlign::Left);
    EXPECT_GT(l.lineCount, 1);
    EXPECT_LE(l.width, width);
    EXPECT_EQ(int(baselines(l).size()), l.lineCount);
    // A box width of 0 turns wrapping off, which gives the unbroken line to compare with.
    TextLayout one = layoutText(*font_, text, px, {0, 0}, TextAlign::Left);
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_GT(one.width, width);
    // Counting bytes works for UTF-8 text, as no byte of a multi-byte letter equals a space.
    std::size_t spaces = std::count(text.begin(), text.end(), ' ');
    // Every break falls on a space, which is dropped: no word was split.
    EXPECT_EQ(l.glyphs.size(), one.glyphs.size() - std::size_t(l.lineCount - 1));
    // Fewer breaks than spaces means that some line holds several words, so it does not break at
    // each space.
    EXPECT_LT(std::size_t(l.lineCount - 1), spaces);
}

TEST_F(TextLayoutTest, BreaksAWordWiderThanTheLineAndKeepsNewlines) {
    // There is no space to break at, so the word itself must be split to stay within 120.
    TextLayout l = layoutText(*font_, "Supercalifragilistico", 40, {120, 0}, TextAlign::Left);
    EXPECT_GT(l.lineCount, 2);
    EXPECT_LE(l.width, 120);
    TextLayout n = layoutText(*font_, "uno\ndos\n\ntres", 20, {500, 0}, TextAlign::Left);
    // The empty line between the two newlines counts as a line.
    EXPECT_EQ(n.lineCount, 4);
}

TEST_F(TextLayoutTest, AlignsEachLineAndCentresTheBlock) {
    const engine::Vec2 box{400, 200};
    TextLayout left = layoutText(*font_, "Nivel 7", 32, box, TextAlign::Left);
    TextLayout centre = layoutText(*font_, "Nivel 7", 32, box, TextAlign::Center);
    TextLayout right = layoutText(*font_, "Nivel 7", 32, box, TextAlign::Right);
    ASSERT_FALSE(left.glyphs.empty());
    EXPECT_FLOAT_EQ(left.glyphs.front().x, 0);
    EXPECT_NEAR(centre.glyphs.front().x, (box.x - centre.width) / 2, 1e-3);
    EXPECT_NEAR(right.glyphs.front().x, box.x - right.width, 1e-3);
    // One line: its box (ascent above, descent below the baseline) sits in the middle.
    float baseline = centre.glyphs.front().y;
    // y grows downwards, so the top of the line is the baseline minus the ascent.
    float top = baseline - font_->ascent(32);
    EXPECT_NEAR(top, (box.y - font_->lineHeight(32)) / 2, 1e-3);
}

}  // namespace
}  // namespace gl
