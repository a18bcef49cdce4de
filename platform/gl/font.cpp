/*
 * Reads a TrueType font from disk and answers its metrics, glyph numbers, kerning and signed
 * distance fields through stb_truetype. Loading checks the table directory before stb parses the
 * font, and only a font that passed is kept. The measuring methods share that state and one scale
 * from font units to pixels; without a loaded font they answer zero or an empty field.
 */
#include "platform/gl/font.hpp"

#include <stb/stb_truetype.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "engine/core/log.hpp"

namespace gl {

struct Font::Impl {
    // `info` points into these bytes, so they must stay alive and unchanged while the font is in
    // use.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    // `px` is the size of the em square, not ascent to descent: at 1000 units per em, 20 px makes
    // a unit 0.02 pixels.
    float perPixel(float px) const { return stbtt_ScaleForMappingEmToPixels(&info, px); }
};

namespace {

std::uint32_t bigEndian(const std::vector<unsigned char>& d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | d[at + std::size_t(i)];
    return v;
}

// stb_truetype trusts the file's table directory; a cut or damaged file would send it reading
// past the end. True when the directory at `offset` and every table it lists lie in the file.
bool tablesInside(const std::vector<unsigned char>& d, std::size_t offset) {
    if (offset + 12 > d.size()) return false;
    std::size_t tables = bigEndian(d, offset + 4, 2);
    // Twelve header bytes, then 16 for each table record: 10 tables need 172 bytes from `offset`.
    if (tables == 0 || offset + 12 + 16 * tables > d.size()) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        std::size_t record = offset + 12 + 16 * i;
        // Held in 64 bits because the sum of two 32-bit values could wrap round to a small number
        // and pass the check.
        std::uint64_t start = bigEndian(d, record + 8, 4), length = bigEndian(d, record + 12, 4);
        if (start + length > d.size()) return false;
    }
    return true;
}

}  // namespace

Font::Font() = default;
Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

bool Font::load(const std::filesystem::path& file) {
    // The old font is dropped first, so a failed load leaves none.
    impl_.reset();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Log::error("fonts: cannot read " + file.string());
        return false;
    }
    auto impl = std::make_unique<Impl>();
    impl->data.assign(std::istreambuf_iterator<char>(in), {});
    int offset = impl->data.size() >= 12 ? stbtt_GetFontOffsetForIndex(impl->data.data(), 0) : -1;
    if (offset < 0 || !tablesInside(impl->data, std::size_t(offset)) ||
        !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        engine::Log::error("fonts: " + file.string() + " is not a TrueType font");
        return false;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    impl_ = std::move(impl);
    return true;
}

float Font::ascent(float px) const {
    return impl_ ? float(impl_->ascent) * impl_->perPixel(px) : 0;
}
// Fonts usually store the descent as a negative number; the sign is turned to give a distance
// below the baseline.
float Font::descent(float px) const {
    return impl_ ? float(-impl_->descent) * impl_->perPixel(px) : 0;
}
float Font::lineHeight(float px) const {
    return impl_ ? float(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->perPixel(px) : 0;
}

int Font::glyphIndex(char32_t codepoint) const {
    return impl_ ? stbtt_FindGlyphIndex(&impl_->info, int(codepoint)) : 0;
}

float Font::advance(int glyph, float px) const {
    if (!impl_) return 0;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &bearing);
    return float(advance) * impl_->perPixel(px);
}

float Font::kerning(int left, int right, float px) const {
    if (!impl_) return 0;
    return float(stbtt_GetGlyphKernAdvance(&impl_->info, left, right)) * impl_->perPixel(px);
}

Font::DistanceField Font::distanceField(int glyph, float px, int padding) const {
    DistanceField field;
    if (!impl_) return field;
    int w = 0, h = 0, x = 0, y = 0;
    // The outline lies at 128 and each pixel away from it changes the value by 128 / padding: with
    // padding 8, 4 pixels outside reads 64.
    unsigned char* bitmap = stbtt_GetGlyphSDF(&impl_->info, impl_->perPixel(px), glyph, padding,
                                              128, 128.0f / float(padding), &w, &h, &x, &y);
    // A glyph with no outline, such as a space, has no bitmap and gives the empty field.
    if (!bitmap) return field;
    field.width = w;
    field.height = h;
    field.left = float(x);
    field.top = float(y);
    field.pixels.assign(bitmap, bitmap + std::size_t(w) * std::size_t(h));
    stbtt_FreeSDF(bitmap, nullptr);
    return field;
}

}  // namespace gl
