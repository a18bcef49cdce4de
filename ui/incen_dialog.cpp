/*
 * Turns the state of the ad layer into the look of the offer once, at start, then routes each
 * button press by its role to a click handler. Both halves reach the ad layer through
 * DialogController::instance, looked up afresh each time, and both accept that it, or its
 * callbacks, may be absent. Every handler ends in Close().
 */
#include "ui/incen_dialog.hpp"

#include <optional>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/input/locale.hpp"
#include "engine/runtime/runtime.hpp"
#include "ui/dialog_controller.hpp"

namespace ui {

void IncenDialog::start() {
    Dialog::start();
    const DialogController* manager = DialogController::instance;
    const std::optional<int> loaded =
        manager && manager->rewardedAds.loaded ? manager->rewardedAds.loaded() : std::nullopt;
    if (!loaded)
        engine::Log::warning("IncenDialog: no rewarded-ad tracker; the offer counts none loaded");
    // A missing count and a count of 0 both disable the button, but only the missing one logs a
    // warning; a count of 2 leaves it on.
    if (!loaded || *loaded <= 0) {
        if (engine::Button* yes = buttonYes.get()) {
            yes->setEnabled(false);
            if (auto* image = yes->gameObject().getComponent<engine::Image>())
                image->color = kDisabledYes;
        }
    }
    const bool spanish =
        engine::systemLanguage(runtime().device().locale()) == engine::SystemLanguage::Spanish;
    if (engine::Text* t = textYes.get()) t->text = spanish ? "SI" : "YES";
    if (engine::Text* t = textNo.get()) t->text = "NO";
    if (engine::Text* t = textLater.get()) t->text = spanish ? "LUEGO" : "LATER";
}

void IncenDialog::OnYesClick() {
    const DialogController* manager = DialogController::instance;
    // Calling an empty std::function throws, so show is tested first. The dialog closes on either
    // branch.
    if (manager && manager->rewardedAds.show)
        manager->rewardedAds.show(0);
    else
        engine::Log::error("PubliController: there is no live mediation controller");
    Close();
}

void IncenDialog::OnNoClick() {
    Close();
}

void IncenDialog::OnLaterClick() {
    Close();
}

void IncenDialog::onButton(DialogButtonRole role) {
    if (role == DialogButtonRole::Yes) OnYesClick();
    if (role == DialogButtonRole::No) OnNoClick();
    if (role == DialogButtonRole::Third) OnLaterClick();
}

// cloneComponent copies these references as they are, so a new reference field must be mapped here
// too.
void IncenDialog::remapReferences(const CloneMap& map) {
    Dialog::remapReferences(map);
    buttonYes = map(buttonYes);
    buttonNo = map(buttonNo);
    buttonLater = map(buttonLater);
    textYes = map(textYes);
    textNo = map(textNo);
    textLater = map(textLater);
}

}  // namespace ui
