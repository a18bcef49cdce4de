#pragma once
// RGBA8 images in memory, read from and written to PNG files (stb_image / stb_image_write).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gl {

struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, top row first

    std::uint8_t* at(int x, int y) { return &pixels[(std::size_t(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
};

// Pictures larger than this on a side are refused as damaged or mistaken files.
inline constexpr int kMaxImageSide = 8192;

// The file's pixels, or none with the reason in `error`.
std::optional<Bitmap> readBitmap(const std::filesystem::path& file, std::string& error);
bool writePng(const std::filesystem::path& file, const Bitmap& image);

// Colour times alpha, the form the overlay blends and filters in.
void premultiply(Bitmap& image);
// A copy scaled to width x height (premultiplied input keeps edges clean).
Bitmap resized(const Bitmap& image, int width, int height);
// Half as large on each side, rounded down (at least 1 pixel), as GL sizes mipmap levels; each
// pixel the mean of the two by two it covers: the next level of a premultiplied picture.
Bitmap halved(const Bitmap& image);

}  // namespace gl
