/*
 * Handles the presses of the main menu and its settings panel. Each action looks up the long-lived
 * object it needs (mediation controller, dialog manager, consent popup or house-ad network)
 * through a class-wide pointer at the moment of the press, and a null pointer ends in a log line
 * instead of a call. The dialogs get their texts in the system language and report back through
 * callbacks, which may run after this menu is gone, so those that need the controller hold a Ref
 * and test it first. Leaving for the level menu goes through OnClick, from the play control and
 * from the how-to-play dialog alike.
 */
#include "game/flow/splash_controller.hpp"

#include "ads/house/in_nuestra_controller.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "consent_popup/in_gdpr_popup.hpp"
#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/flow/build_settings.hpp"
#include "game/flow/language.hpp"
#include "game/flow/stored_settings.hpp"
#include "ui/dialog_controller.hpp"

namespace game {

void splashController::start() {
    if (ads::PubliController* live = ads::PubliController::publiController)
        live->cargarIncentivado();
    else
        engine::Log::error("PubliController: there is no live mediation controller");
}

void splashController::OnClick(int) {
    runtime().loadScene(scenes::Levels);
}

// Toggles on the panel's own active flag, so the same method serves the control that opens it and
// the one that closes it. The panel is built inactive, so the first call opens it.
void splashController::OpenCloseSettingsPanel() {
    engine::GameObject* panel = engine::require(panelSettings.get(), "panelSettings");
    panel->setActive(!panel->activeSelf());
}

namespace {

// Logs the missing manager here, so callers only have to test for null and return.
ui::DialogController* dialogManager() {
    ui::DialogController* d = ui::DialogController::instance;
    if (!d) engine::Log::error("splashController: no dialog manager; the dialog does not open");
    return d;
}

// Passed to the coins dialog as the action of its "Watch" button. It needs no controller state, so
// it is a plain function with no Ref to check.
void askForRewarded() {
    if (ads::PubliController* live = ads::PubliController::publiController)
        live->mostrarIncentivado(0);
    else
        engine::Log::error("PubliController: there is no live mediation controller");
}

}  // namespace

void splashController::howToPlay() {
    ui::DialogController* d = dialogManager();
    if (!d) return;
    const Localized localized(runtime().device());
    // Chooses between the two help texts: keys and gamepad where there is a keyboard, tilting the
    // phone otherwise. The on-screen joystick is named in both.
    const bool keyboard = runtime().device().hasKeyboard();
    d->ShowYesNoDialog(
        localized("Cómo jugar", "How to play"),
        keyboard ? localized("Usa las flechas o WASD (o el joystick, o un mando) para llevar la "
                             "bola hasta la estrella; Esc vuelve atrás. ¿Jugar ahora?",
                             "Use the arrow keys or WASD (or the joystick, or a gamepad) to roll "
                             "the ball to the star; Esc goes back. Play now?")
                 : localized("Inclina el teléfono o usa el joystick para llevar la bola hasta "
                             "la estrella. ¿Jugar ahora?",
                             "Tilt the phone or use the joystick to roll the ball to the "
                             "star. Play now?"),
        [self = engine::Ref<splashController>(this)] {
            if (splashController* c = self.get()) c->OnClick(0);
        },
        nullptr, ui::DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

void splashController::about() {
    if (ui::DialogController* d = dialogManager()) d->ShowDialog(int(ui::DialogType::Ok));
}

void splashController::freeCoin() {
    if (ui::DialogController* d = dialogManager()) d->ShowDialog(int(ui::DialogType::Incen));
}

void splashController::coinsInfo() {
    ui::DialogController* d = dialogManager();
    if (!d) return;
    const Localized localized(runtime().device());
    // A menu with no counter attached still opens the dialog and shows 0 coins.
    const ui::CoinsController* counter = coinCounter.get();
    d->ShowYesNoShopDialog(
        "Coins: " + std::to_string(counter ? counter->coins : 0),
        localized("Gana una moneda con cada vídeo que veas hasta el final.",
                  "Earn a coin with every video you watch to the end."),
        localized("Ver vídeo", "Watch"), localized("Cerrar", "Close"), askForRewarded, nullptr,
        [] {
            // The offer over this one; closing it brings this one back.
            if (ui::DialogController* manager = ui::DialogController::instance)
                manager->ShowDialog(ui::DialogType::Incen, ui::DialogShow::STACK);
        },
        ui::DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

// Static, so the link can be had without a live controller. It joins the web host, the details
// path and the package id, unlike RateUs, which uses the market scheme.
std::string splashController::storeLink() {
    return std::string(build::kStoreWebHost) + "/store/apps/details?id=" + build::kStorePackageId;
}

void splashController::shareApp() {
    const std::string link = storeLink();
    // The copy comes before the dialog manager is looked up, so the link reaches the clipboard
    // even when no dialog can confirm it.
    runtime().clipboard().setText(link);
    engine::Log::info("splashController: " + link + " copied to the clipboard");
    ui::DialogController* d = dialogManager();
    if (!d) return;
    const Localized localized(runtime().device());
    d->ShowOkDialog(
        localized("Link copiado", "Link Copied"),
        localized("El link se ha copiado al portapapeles.", "Link copied to clipboard."),
        [self = engine::Ref<splashController>(this)] {
            if (splashController* c = self.get()) c->OkAction();
        },
        ui::DialogShow::REPLACE_CURRENT);
}

void splashController::OkAction() {}

void splashController::AdSettings() {
    if (privacy::InGDPRPopup* popup = privacy::InGDPRPopup::esta)
        popup->mostrarPopupGDPR();
    else
        engine::Log::error("splashController: no consent popup; the ad settings do not open");
}

void splashController::RateUs() {
    // On Android a market address is handled by an installed store app rather than opened as a web
    // page.
    runtime().urlOpener().open(std::string("market://details?id=") + build::kStorePackageId);
}

void splashController::policy() {
    ads::InNuestraController* house = ads::InNuestraController::esta;
    if (!house) {
        engine::Log::error("splashController: no house-ad network; the privacy page does not open");
        return;
    }
    ads::PubliController* live = ads::PubliController::publiController;
    // A missing mediation controller gives the same empty address as a controller that has no page
    // to offer, so the single check below covers both.
    const std::string address = live ? live->staticPage(build::kPrivacyPage) : std::string();
    if (address.empty()) {
        engine::Log::error(
            "splashController: this run has no ad server, whose static host serves the privacy "
            "page; it does not open");
        return;
    }
    house->mostrarURL(address);
}

void splashController::moreapps() {
    // Called on the class itself, so there is no instance to look up or test here.
    ads::PubliController::cargarInter(1);
}

}  // namespace game
