#pragma once
// A few capital letters drawn as strokes, for the pictures that carry a word (the "new" sticker
// in Spanish and in English). Letters are polylines in a cell one unit high; a word is laid out
// left to right and scaled into a box.

#include <string_view>

#include "tools/artgen/canvas.hpp"

namespace artgen {

// The distance to the strokes of `word` (capitals N, E, W, U, V, O and '!'; others are left out
// as spaces), centred on `center`, `height` pixels tall, strokes `weight` pixels wide.
float wordDistance(P p, std::string_view word, P center, float height, float weight);

}  // namespace artgen
