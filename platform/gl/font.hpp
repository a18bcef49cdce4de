#pragma once
// A TrueType font read with stb_truetype: metrics for laying text out, and glyphs rendered as
// signed distance fields so one rendering serves every text size and scale animation.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace gl {

class Font {
  public:
    Font();
    ~Font();
    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;

    // Reads the file; logs and returns false when it is missing or not a font.
    bool load(const std::filesystem::path& file);
    bool valid() const { return impl_ != nullptr; }

    // Sizes are in pixels per em, as a Text's fontSize is.
    float ascent(float px) const;   // above the baseline, positive
    float descent(float px) const;  // below the baseline, positive
    float lineHeight(float px) const;
    // The glyph for a code point; 0 (the font's "missing" box) when it has none.
    int glyphIndex(char32_t codepoint) const;
    float advance(int glyph, float px) const;
    float kerning(int left, int right, float px) const;

    struct DistanceField {
        int width = 0, height = 0;
        float left = 0, top = 0;  // the bitmap's corner from the pen, y down, in field pixels
        std::vector<std::uint8_t> pixels;  // 128 on the outline, more inside
    };
    // The glyph's distance field at `px` pixels per em with `padding` pixels of falloff; empty
    // for glyphs that draw nothing (a space).
    DistanceField distanceField(int glyph, float px, int padding) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gl
