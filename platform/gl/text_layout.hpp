#pragma once
// Lays a Text out in its rectangle: UTF-8 decoded, kerned, wrapped at spaces to the rectangle's
// width (a word wider than the line is broken between letters), explicit line breaks kept, each
// line aligned left, centred or right, and the block centred vertically. Lines that do not fit
// the height still show: clipping a label would hide what it says.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/overlay/widgets.hpp"

namespace gl {

class Font;

// Invalid UTF-8 comes out as U+FFFD, one per bad byte.
std::u32string decodeUtf8(std::string_view text);

struct PlacedGlyph {
    int glyph = 0;
    float x = 0, y = 0;  // the pen on the baseline, from the rectangle's top-left, in pixels
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    int lineCount = 0;
    float width = 0;   // the widest line
    float height = 0;  // all lines
};

// `px` pixels per em; `box` is the rectangle's size (a width of 0 or less never wraps).
TextLayout layoutText(const Font& font, std::string_view text, float px, engine::Vec2 box,
                      engine::TextAlign align);

}  // namespace gl
