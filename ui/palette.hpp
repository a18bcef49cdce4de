#pragma once
// The colours every screen and dialog shares, so the menus, the dialogs, the consent popup and
// the level look like one game.

#include "engine/render/render.hpp"

namespace ui::palette {

inline constexpr engine::Color kBackground{0.09f, 0.13f, 0.24f, 1};
inline constexpr engine::Color kPrimary{0.96f, 0.62f, 0.12f, 1};    // play and paging buttons
inline constexpr engine::Color kSecondary{0.22f, 0.46f, 0.72f, 1};  // other buttons, levels
inline constexpr engine::Color kTitle{1, 0.86f, 0.3f, 1};
inline constexpr engine::Color kBackButton{0.1f, 0.1f, 0.16f, 0.7f};
inline constexpr engine::Color kBar{0.06f, 0.08f, 0.15f, 1};    // the level's top bar: opaque
inline constexpr engine::Color kInk{0.05f, 0.09f, 0.03f, 1};    // text on the green coin bar
inline constexpr engine::Color kMuted{0.36f, 0.42f, 0.52f, 1};  // a switch that is off, a no
inline constexpr engine::Color kPanel{0.05f, 0.07f, 0.14f, 1};  // a panel over the screen
inline constexpr engine::Color kBackdrop{0, 0, 0, 0.6f};        // dims what a panel covers
inline constexpr engine::Color kYes{0.26f, 0.62f, 0.3f, 1};     // a dialog's yes, accept

}  // namespace ui::palette
