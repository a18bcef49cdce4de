/*
 * Decodes picture files into four-channel bitmaps, writes bitmaps out as PNG, and makes scaled
 * copies. Reading checks the dimensions before decoding and leaves a reason when it fails. The
 * scalers build a new bitmap and leave their input alone, while premultiplying changes the pixels
 * in place.
 */
#include "platform/gl/bitmap.hpp"

#include <algorithm>

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

namespace gl {

std::optional<Bitmap> readBitmap(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // Reads only the picture's header, so an oversized one is refused before its pixels are
    // decoded.
    if (!stbi_info(file.c_str(), &w, &h, &channels)) {
        std::error_code ec;
        error = std::filesystem::exists(file, ec) ? "not a readable picture" : "no such file";
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        error = "picture too large (" + std::to_string(w) + "x" + std::to_string(h) + ")";
        return std::nullopt;
    }
    // The 4 asks for RGBA whatever channels the file has, so the copy below can count four bytes a
    // pixel.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        error = reason ? reason : "cannot decode";
        return std::nullopt;
    }
    Bitmap image;
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(data);
    return image;
}

bool writePng(const std::filesystem::path& file, const Bitmap& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    return stbi_write_png(file.c_str(), image.width, image.height, 4, image.pixels.data(),
                          image.width * 4) != 0;
}

void premultiply(Bitmap& image) {
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        unsigned a = image.pixels[i + 3];
        // Adding 127 rounds to the nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha itself
        // stays, so a second call would darken the colours again.
        for (std::size_t c = 0; c < 3; ++c)
            image.pixels[i + c] = std::uint8_t((image.pixels[i + c] * a + 127) / 255);
    }
}

Bitmap resized(const Bitmap& image, int width, int height) {
    Bitmap out;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    if (image.width == width && image.height == height) {
        out.pixels = image.pixels;
        return out;
    }
    stbir_resize_uint8(image.pixels.data(), image.width, image.height, 0, out.pixels.data(), width,
                       height, 0, 4);
    return out;
}

Bitmap halved(const Bitmap& image) {
    Bitmap out;
    out.width = std::max(1, image.width / 2);
    out.height = std::max(1, image.height / 2);
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        // A height of 5 gives 2 rows and leaves the last one unread; a height of 1 gives 1, and
        // the clamp reads that row twice. Columns work alike.
        const int y0 = std::min(2 * y, image.height - 1),
                  y1 = std::min(2 * y + 1, image.height - 1);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = std::min(2 * x, image.width - 1),
                      x1 = std::min(2 * x + 1, image.width - 1);
            const std::uint8_t *a = image.at(x0, y0), *b = image.at(x1, y0), *c = image.at(x0, y1),
                               *d = image.at(x1, y1);
            std::uint8_t* o = out.at(x, y);
            for (int k = 0; k < 4; ++k) o[k] = std::uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
    return out;
}

}  // namespace gl
