#pragma once
// The pictures of the house-ad pages: the campaigns' art on the ad server's static pages and the
// picture of the page packaged with the game. Names are paths under the assets folder with their
// extension (.png, or .jpg where a page names a JPEG).

#include <string>
#include <vector>

#include "tools/artgen/canvas.hpp"

namespace artgen {

const std::vector<std::string>& adPictureNames();
Canvas drawAdPicture(const std::string& name);

}  // namespace artgen
