#pragma once
// The main menu's settings panel. It is modal: a backdrop over the whole menu takes every touch
// and the back key (which closes the panel), and the panel itself is opaque. It holds the
// player's switches, the grid of side actions (how to play, about, share, rate, the privacy
// policy, more apps and the ad settings) with the notice that share copied the link, and its
// close button.

#include <memory>

namespace engine {
class GameObject;
}

namespace game {

class Localized;
class PlayerPreferences;
class splashController;

// Builds the panel, inactive, under the menu's canvas; returns its backdrop (what
// splashController::panelSettings shows and hides).
engine::GameObject* buildSettingsPanel(engine::GameObject* canvas, splashController* controller,
                                       std::shared_ptr<PlayerPreferences> preferences,
                                       const Localized& localized);

// The grid of side actions, by name, so later actions can join it.
inline constexpr const char* kSideActions = "SideActions";

}  // namespace game
