/*
 * Looks glyphs up in a cache and, on a miss, renders the field and packs it left to right on
 * shelves, each as tall as its tallest glyph. Copied rows widen a dirty range that takeDirtyRows
 * hands over and resets.
 */
#include "platform/gl/glyph_atlas.hpp"

#include <algorithm>
#include <cstring>

#include "platform/gl/font.hpp"

namespace gl {

const GlyphAtlas::Glyph& GlyphAtlas::glyph(int fontSlot, const Font& font, int glyph) {
    // Slot in the high half, glyph in the low: slot 1, glyph 5 gives 0x100000005.
    std::uint64_t key = (std::uint64_t(std::uint32_t(fontSlot)) << 32) | std::uint32_t(glyph);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    Glyph g;
    Font::DistanceField field = font.distanceField(glyph, kFieldPx, kPadding);
    if (field.width > 0 && field.height > 0 && field.width < kSize && field.height < kSize) {
        constexpr int kGap = 1;
        if (shelfX_ + field.width > kSize) {
            shelfX_ = 0;
            shelfY_ += shelfHeight_ + kGap;
            shelfHeight_ = 0;
        }
        if (shelfY_ + field.height <= kSize) {
            g.ink = true;
            g.x = shelfX_;
            g.y = shelfY_;
            g.width = field.width;
            g.height = field.height;
            g.left = field.left;
            g.top = field.top;
            for (int row = 0; row < field.height; ++row)
                std::memcpy(&pixels_[std::size_t(g.y + row) * kSize + std::size_t(g.x)],
                            &field.pixels[std::size_t(row) * std::size_t(field.width)],
                            std::size_t(field.width));
            shelfX_ += field.width + kGap;
            shelfHeight_ = std::max(shelfHeight_, field.height);
            dirtyFirst_ = std::min(dirtyFirst_, g.y);
            dirtyLast_ = std::max(dirtyLast_, g.y + g.height);
        } else {
            full_ = true;  // drawn as nothing until the clear
        }
    }
    // Glyphs without ink are cached too, so one that found no room is not retried before clear().
    // The reference survives later insertions, but not clear().
    return glyphs_.emplace(key, g).first->second;
}

bool GlyphAtlas::takeDirtyRows(int& first, int& last) {
    // The range is half open, and first = kSize with last = 0 means empty.
    if (dirtyFirst_ >= dirtyLast_) return false;
    first = dirtyFirst_;
    last = dirtyLast_;
    dirtyFirst_ = kSize;
    dirtyLast_ = 0;
    return true;
}

void GlyphAtlas::clear() {
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t(0));
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    // Marks the whole page as changed, so the next upload also wipes the old glyphs.
    dirtyFirst_ = 0;
    dirtyLast_ = kSize;
    full_ = false;
}

}  // namespace gl
