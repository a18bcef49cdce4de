#pragma once
// The main menu's controller: the play control and the settings panel; when the menu starts it
// asks every ad network to load a rewarded ad.

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "ui/coins_controller.hpp"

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

    // The menu's own dialogs, through the dialog manager (without one, logged, nothing opens):
    // how to play (a yes/no question whose yes plays), about (the OK template's words), the
    // free-coin offer (the rewarded-ad offer), and the coins (watch a video, close, or the offer
    // stacked over it).
    engine::Ref<ui::CoinsController> coinCounter;
    void howToPlay();
    void about();
    void freeCoin();
    void coinsInfo();
};

}  // namespace game
