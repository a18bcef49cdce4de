#pragma once
// The game's pictures, drawn in one style: rounded tiles with a soft drop shadow, white glyphs,
// orange for what is on, slate for what is off, gold for locks and the win sign. Pictures the
// game tints (level tile, backgrounds) are drawn in greys so the tint gives their colour.

#include <string>
#include <vector>

#include "tools/artgen/canvas.hpp"

namespace artgen {

// Every picture's name, as Image.picture refers to it (assets/pictures/<name>.png).
const std::vector<std::string>& pictureNames();
// The picture; an unknown name gives an empty 1x1 canvas.
Canvas drawPicture(const std::string& name);
// The app icon at `size` by `size` pixels, drawn at that size (the desktop's icon theme).
Canvas drawAppIcon(int size);

}  // namespace artgen
