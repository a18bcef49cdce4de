// The mipmap levels the renderer makes for pictures: each pixel the mean of the two by two it
// covers, sized as GL sizes the levels (half, rounded down, at least one pixel).

#include <gtest/gtest.h>

#include "platform/gl/bitmap.hpp"

namespace gl {
namespace {

Bitmap grey(int width, int height, std::vector<int> values) {
    Bitmap b;
    b.width = width;
    b.height = height;
    for (int v : values)
        for (int k = 0; k < 4; ++k) b.pixels.push_back(std::uint8_t(v));
    return b;
}

TEST(Mipmaps, EachLevelIsTheMeanOfTheLevelAbove) {
    struct Case {
        const char* what;
        Bitmap image;
        int width, height;
        std::vector<int> values;
    } cases[] = {
        {"square", grey(2, 2, {0, 100, 200, 100}), 1, 1, {100}},
        {"rounded to nearest", grey(2, 2, {0, 0, 0, 2}), 1, 1, {1}},
        {"four blocks", grey(4, 2, {0, 40, 200, 200, 40, 0, 200, 200}), 2, 1, {20, 200}},
        // GL's smaller level has one pixel: the odd last column is left out.
        {"odd width", grey(3, 2, {10, 30, 90, 10, 30, 90}), 1, 1, {20}},
        // A side of one pixel stays one pixel, its row or column counted twice.
        {"one row", grey(4, 1, {0, 100, 50, 50}), 2, 1, {50, 50}},
        {"one pixel", grey(1, 1, {77}), 1, 1, {77}},
    };
    for (const Case& c : cases) {
        Bitmap half = halved(c.image);
        EXPECT_EQ(half.width, c.width) << c.what;
        EXPECT_EQ(half.height, c.height) << c.what;
        ASSERT_EQ(half.pixels.size(), std::size_t(c.width * c.height * 4)) << c.what;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(half.pixels[i * 4 + std::size_t(k)], c.values[i]) << c.what << " " << i;
    }
}

}  // namespace
}  // namespace gl
