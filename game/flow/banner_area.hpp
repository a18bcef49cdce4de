#pragma once
// The scenes that carry a banner ("Splash" and "Levels") keep the bottom of the screen free of
// controls, so that a banner never covers one: a phone banner is 50 dp high, about 7 % of a
// portrait screen, and the canvases that fit the screen keep that share in any window.

namespace game {

inline constexpr float kBannerShare = 0.07f;  // of the screen's height, at the bottom

}  // namespace game
