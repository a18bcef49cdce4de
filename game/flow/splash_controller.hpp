#pragma once
// The main menu's controller: the play control and the settings panel.

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace game {

class splashController : public engine::Component {
  public:
    engine::ObjectRef panelSettings;

    // The play control: opens the level menu; the index its control passes is not used.
    void OnClick(int index);
    void OpenCloseSettingsPanel();
};

}  // namespace game
