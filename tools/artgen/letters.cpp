/*
 * Turns a short word into a distance by setting stroke letters side by side. wordDistance adds up
 * the letter widths to find the left edge of the centred word, then walks the word again and keeps
 * the smallest distance to a stroke. The strokes come from a table of polylines, except for O,
 * which is a rounded ring.
 */
#include "tools/artgen/letters.hpp"

#include <algorithm>
#include <vector>

namespace artgen {
namespace {

struct Glyph {
    char letter;
    float width;  // in units of the letter's height
    std::vector<std::vector<P>> strokes;
};

// y grows downwards, 0 at the top of a letter and 1 at its foot, so V goes down to {0.33, 1} and
// back up. The table is built on the first call and stays put, which keeps the pointers from
// glyph() valid.
const std::vector<Glyph>& glyphs() {
    static const std::vector<Glyph> all = {
        {'N', 0.62f, {{{0, 1}, {0, 0}, {0.62f, 1}, {0.62f, 0}}}},
        {'E', 0.52f, {{{0.52f, 0}, {0, 0}, {0, 1}, {0.52f, 1}}, {{0, 0.5f}, {0.42f, 0.5f}}}},
        {'W', 0.86f, {{{0, 0}, {0.2f, 1}, {0.43f, 0.3f}, {0.66f, 1}, {0.86f, 0}}}},
        {'U',
         0.62f,
         {{{0, 0},
           {0, 0.68f},
           {0.08f, 0.9f},
           {0.31f, 1},
           {0.54f, 0.9f},
           {0.62f, 0.68f},
           {0.62f, 0}}}},
        {'V', 0.66f, {{{0, 0}, {0.33f, 1}, {0.66f, 0}}}},
        {'!', 0.12f, {{{0.06f, 0}, {0.06f, 0.68f}}, {{0.06f, 0.98f}, {0.06f, 1}}}},
    };
    return all;
}

constexpr float kOWidth = 0.7f;
constexpr float kGap = 0.2f;  // between letters, in units of the height

const Glyph* glyph(char c) {
    for (const Glyph& g : glyphs())
        if (g.letter == c) return &g;
    return nullptr;
}

// Both passes of wordDistance take widths from here, so centring and drawing agree. A character
// without a glyph still takes 0.4.
float advance(char c) {
    if (c == 'O') return kOWidth;
    const Glyph* g = glyph(c);
    return g ? g->width : 0.4f;
}

}  // namespace

float wordDistance(P p, std::string_view word, P center, float height, float weight) {
    float total = 0;
    // Gaps count only between letters: "NEW!" is 0.62 + 0.52 + 0.86 + 0.12 + 3 * 0.2 = 2.72
    // heights, about 92.5 pixels at height 34.
    for (std::size_t i = 0; i < word.size(); ++i) total += advance(word[i]) + (i ? kGap : 0);
    P origin{center.x - total * height / 2, center.y - height / 2};
    const float half = weight / 2;
    // Stands for "far outside", and is what an empty word returns.
    float d = 1e9f;
    float x = 0;
    for (char c : word) {
        P at{origin.x + x * height, origin.y};
        if (c == 'O') {
            // A stadium ring on the letters' centre lines: a rounded box whose radius is half
            // its width, stroked like the other letters' segments.
            P half2{kOWidth * height / 2, height / 2};
            P mid{at.x + kOWidth * height / 2, at.y + height / 2};
            d = std::min(d, std::abs(sdf::box(p, mid, half2, half2.x)) - half);
        } else if (const Glyph* g = glyph(c)) {
            for (const std::vector<P>& stroke : g->strokes)
                for (std::size_t k = 1; k < stroke.size(); ++k) {
                    P a = at + stroke[k - 1] * height, b = at + stroke[k] * height;
                    d = std::min(d, sdf::segment(p, a, b, half));
                }
        }
        x += advance(c) + kGap;
    }
    return d;
}

}  // namespace artgen
