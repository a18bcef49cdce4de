#pragma once
// The texture page the overlay draws its letters from: each glyph's distance field, rendered
// once at a fixed size the first time a text needs it and packed in rows. The renderer uploads
// the rows that changed.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gl {

class Font;

class GlyphAtlas {
  public:
    static constexpr int kSize = 2048;     // square, one byte per pixel
    static constexpr float kFieldPx = 40;  // pixels per em the fields are rendered at
    static constexpr int kPadding = 5;     // distance-field falloff around each glyph

    struct Glyph {
        bool ink = false;  // false: nothing to draw (a space), or no room left
        int x = 0, y = 0, width = 0, height = 0;  // in the atlas
        float left = 0, top = 0;                  // corner from the pen at kFieldPx, y down
    };

    // The glyph `glyph` of the font in `fontSlot`, rendered on first use.
    const Glyph& glyph(int fontSlot, const Font& font, int glyph);

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // The rows [first, last) changed since the last call; false when none did.
    bool takeDirtyRows(int& first, int& last);
    // True once a glyph found no room; the renderer starts the atlas afresh between frames.
    bool full() const { return full_; }
    void clear();

  private:
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<std::uint8_t> pixels_ = std::vector<std::uint8_t>(std::size_t(kSize) * kSize);
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    int dirtyFirst_ = kSize, dirtyLast_ = 0;
    bool full_ = false;
};

}  // namespace gl
