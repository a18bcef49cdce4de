#pragma once
// The main menu's controller: the play control and the settings panel; when the menu starts it
// asks every ad network to load a rewarded ad.

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace game {

class splashController : public engine::Component {
  public:
    engine::ObjectRef panelSettings;

    // Asks the mediation controller to load a rewarded ad on every network; without one, says so
    // and the menu works on.
    void start() override;

    // The play control: opens the level menu; the index its control passes is not used.
    void OnClick(int index);
    void OpenCloseSettingsPanel();
};

}  // namespace game
