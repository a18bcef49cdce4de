#pragma once
// Where the house-ad pages and their controls go, from the screen height H in pixels: the banner
// over the bottom 7 % of the screen, full-screen pages under a top strip of H / 16 that holds the
// close button, and the countdown's font. Absolute pixels, worked out as the game always has
// (single precision for the banner's top, integer divisions for the rest).

#include "engine/web/web_view_host.hpp"

namespace ads {

struct HouseGeometry {
    engine::WebViewMargins banner;
    engine::WebViewMargins fullScreen;
    int closeSize = 0;           // each close button is this wide and tall
    int closeX = 0, closeY = 0;  // its centre from the screen's top-left corner
    int countdownFontSize = 0;
};

inline HouseGeometry houseGeometry(int H) {
    HouseGeometry g;
    g.banner = {0, int(float(H) * 0.93f), 0, 0};
    g.fullScreen = {0, H / 16, 0, 0};
    g.closeSize = H / 16;
    // Anchored at the top-left corner, (H / 32, -(H / 32)) upwards: H / 32 down on our y.
    g.closeX = H / 32;
    g.closeY = H / 32;
    g.countdownFontSize = H / 60;
    return g;
}

}  // namespace ads
