#pragma once
// Where the house-ad pages and their controls go on a W x H screen, in pixels. The banner is laid
// out as the screens are, by the canvas scaler: a phone banner's 320 x 50 canvas units at the
// bottom centre, inside the bottom 7 % that the screens with a banner keep free, whatever the
// window's shape. Full-screen pages sit under a top strip of H / 16 that holds the close button
// and span the window; the countdown's font follows the height (integer divisions, as the game
// always has). The adapter lays its pages out again whenever the screen changes size.

#include <cmath>

#include "engine/overlay/canvas_scaler.hpp"
#include "engine/web/web_view_host.hpp"

namespace ads {

struct HouseGeometry {
    engine::WebViewMargins banner;
    engine::WebViewMargins fullScreen;
    int closeSize = 0;           // each close button is this wide and tall
    int closeX = 0, closeY = 0;  // its centre from the screen's top-left corner
    int countdownFontSize = 0;
};

inline constexpr float kBannerWidth = 320, kBannerHeight = 50;  // canvas units

inline HouseGeometry houseGeometry(int W, int H) {
    HouseGeometry g;
    const float unit = engine::CanvasScaler::scaleFor({float(W), float(H)});
    const int width = std::min(W, int(std::lround(kBannerWidth * unit)));
    const int height = std::min(H, int(std::lround(kBannerHeight * unit)));
    const int left = (W - width) / 2;
    g.banner = {left, H - height, W - width - left, 0};
    g.fullScreen = {0, H / 16, 0, 0};
    g.closeSize = H / 16;
    // Anchored at the top-left corner, (H / 32, -(H / 32)) upwards: H / 32 down on our y.
    g.closeX = H / 32;
    g.closeY = H / 32;
    g.countdownFontSize = H / 60;
    return g;
}

}  // namespace ads
