#pragma once
// The main menu's controller: the play control and the settings panel; when the menu starts it
// asks every ad network to load a rewarded ad. The panel's side actions share the app's store
// link, rate the app, show the privacy page, ask for a "more apps" interstitial and open the
// consent popup again.
//
// The menu reaches the long-lived objects of the first scene through their class-wide instances
// (the mediation controller, the dialog manager, the consent popup, the house-ad network); when
// one is missing the action says so in the log, does nothing else, and the menu works on.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "rewards/coins_controller.hpp"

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

    // The side actions.
    // The app's store web page to the clipboard, and an OK dialog saying so, in the system
    // language (Spanish, or English for every other), replacing any dialog on screen.
    void shareApp();
    // The share dialog's OK: nothing to do; the dialog closes itself.
    void OkAction();
    // The consent popup's panel, whatever the country and the stored answer.
    void AdSettings();
    // The app's store page through the platform's URL opener ("market://details?id=...").
    void RateUs();
    // The privacy page full-screen in the house-ad network's web view.
    void policy();
    // An interstitial of placement 1, paced like any other.
    void moreapps();

    // The store link share copies.
    static std::string storeLink();
};

}  // namespace game
