#pragma once
// What the window draws of a web view: its page's pixels as the browser engine last painted them
// (premultiplied BGRA, top row first) and where they go on the screen, in screen pixels.

#include <cstdint>

namespace gl {

struct PageImage {
    int id = 0;          // the view, for as long as it lives
    float x = 0, y = 0;  // the page's rectangle on the screen
    float width = 0, height = 0;
    const std::uint8_t* bgra = nullptr;
    int pixelsWide = 0, pixelsHigh = 0, stride = 0;
    std::uint64_t version = 0;  // changes whenever the pixels do
    // The pixels that changed from version - 1 to this one (all of them for the first).
    int changedX = 0, changedY = 0, changedWidth = 0, changedHeight = 0;
};

}  // namespace gl
