/*
 * Turns a UTF-8 string into glyphs with pen positions inside a box. The text is decoded to code
 * points, letters gather in a pending word, and each space, line break or the end of the text
 * flushes that word onto the current line or a new one. Once all lines are known, a second pass
 * aligns them and places the glyphs, since the vertical centring needs the line count. Both passes
 * use the same kerning and advances, so the measured widths match the placed letters.
 */
#include "platform/gl/text_layout.hpp"

#include "platform/gl/font.hpp"

namespace gl {
namespace {

struct Letter {
    char32_t codepoint;
    int glyph;
};

// The width `w` of some letters ending in `prev` (null: none) once `next` follows them.
float widen(const Font& font, float w, const Letter* prev, const Letter& next, float px) {
    if (prev) w += font.kerning(prev->glyph, next.glyph, px);
    return w + font.advance(next.glyph, px);
}

float measure(const Font& font, const std::vector<Letter>& letters, float px) {
    float w = 0;
    for (std::size_t i = 0; i < letters.size(); ++i)
        w = widen(font, w, i > 0 ? &letters[i - 1] : nullptr, letters[i], px);
    return w;
}

// One line's letters and their width with kerning, always `measure` of the letters: kept by
// adding each letter's share in the same order, so it comes out the same to the bit.
struct Line {
    std::vector<Letter> letters;
    float width = 0;

    const Letter* last() const { return letters.empty() ? nullptr : &letters.back(); }
    float widthWith(const Font& font, const Letter& next, float px) const {
        return widen(font, width, last(), next, px);
    }
    void add(const Font& font, const Letter& next, float px) {
        width = widthWith(font, next, px);
        letters.push_back(next);
    }
    // Measures the remaining letters again rather than subtracting, as float subtraction could
    // leave the width slightly off from `measure`.
    void trimTrailingSpaces(const Font& font, float px) {
        std::size_t before = letters.size();
        while (!letters.empty() && letters.back().codepoint == U' ') letters.pop_back();
        if (letters.size() != before) width = measure(font, letters, px);
    }
};

}  // namespace

// The lead byte gives the number of continuation bytes, each adding six bits: E2 82 AC starts with
// 2, becomes 0x82, then 0x20AC. A bad sequence skips only its first byte, so decoding picks up
// again at the very next one.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(char32_t(b));
            ++i;
            continue;
        }
        std::size_t extra;
        char32_t cp;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of
        // the text is refused before it is read.
        bool ok = i + extra < s.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest value that needs each length, indexed by `extra`; anything lower is an
        // overlong form. C0 80 decodes to 0, below 0x80, so it is refused.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

TextLayout layoutText(const Font& font, std::string_view text, float px, engine::Vec2 box,
                      engine::TextAlign align) {
    TextLayout layout;
    if (!font.valid() || px <= 0) return layout;
    std::u32string codepoints = decodeUtf8(text);

    const bool wrap = box.x > 0;
    // Starting with one line means an empty text still counts as one line high.
    std::vector<Line> lines(1);
    std::vector<Letter> word;
    int spaceGlyph = font.glyphIndex(U' ');

    // Puts the pending word on the current line, or on a new one when it does not fit.
    auto flushWord = [&] {
        if (word.empty()) return;
        Line& line = lines.back();
        if (wrap && !line.letters.empty()) {
            // Tries the whole word on the line first: in a box 100 wide, a line of 60 and a word
            // adding 45 make 105, so the word moves down.
            float joined = line.width;
            const Letter* prev = line.last();
            for (const Letter& l : word) {
                joined = widen(font, joined, prev, l, px);
                prev = &l;
            }
            if (joined > box.x) {
                // Trim before adding the line: emplace_back may move the vector's storage, after
                // which `line` must not be used.
                line.trimTrailingSpaces(font, px);
                lines.emplace_back();
            }
        }
        // A word wider than a whole line is broken between letters.
        for (const Letter& l : word) {
            Line& current = lines.back();
            // An empty line takes any letter, so one wider than the box still gets placed instead
            // of opening lines without end.
            if (wrap && !current.letters.empty() && current.widthWith(font, l, px) > box.x)
                lines.emplace_back();
            lines.back().add(font, l, px);
        }
        word.clear();
    };

    for (char32_t cp : codepoints) {
        // Dropped so that a CR LF pair makes one line break.
        if (cp == U'\r') continue;
        if (cp == U'\n') {
            flushWord();
            lines.emplace_back();
            continue;
        }
        if (cp == U'\t') cp = U' ';
        if (cp == U' ') {
            flushWord();
            // A space at the start of a wrapped line is dropped; one the author put first stays.
            if (!(lines.size() > 1 && lines.back().letters.empty() && wrap))
                lines.back().add(font, {cp, spaceGlyph}, px);
            continue;
        }
        word.push_back({cp, font.glyphIndex(cp)});
    }
    // The last word has no space or line break after it to flush it.
    flushWord();

    const float lineHeight = font.lineHeight(px);
    const float ascent = font.ascent(px);
    layout.lineCount = int(lines.size());
    layout.height = lineHeight * float(lines.size());
    // Negative when the block is taller than the box: 60 in a box of 40 starts at -10, spilling
    // equally above and below.
    float top = (box.y - layout.height) / 2;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // Spaces left at the end would shift centred and right-aligned lines away from their
        // visible letters.
        if (wrap) lines[n].trimTrailingSpaces(font, px);
        const std::vector<Letter>& letters = lines[n].letters;
        float width = lines[n].width;
        layout.width = std::max(layout.width, width);
        float x = 0;
        if (align == engine::TextAlign::Center) x = (box.x - width) / 2;
        if (align == engine::TextAlign::Right) x = box.x - width;
        float baseline = top + ascent + lineHeight * float(n);
        for (std::size_t i = 0; i < letters.size(); ++i) {
            if (i > 0) x += font.kerning(letters[i - 1].glyph, letters[i].glyph, px);
            layout.glyphs.push_back({letters[i].glyph, x, baseline});
            x += font.advance(letters[i].glyph, px);
        }
    }
    return layout;
}

}  // namespace gl
