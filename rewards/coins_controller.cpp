/*
 * Keeps a coin balance in step with the settings store and the ad events. start loads and shows
 * the balance, then subscribes four handlers. A loaded event reveals the reward button; a reward
 * event hides it again and goes through sumarMoneda, which writes the store first and then
 * refreshes the field and the text from it. Interstitial events are only logged, and onDestroy
 * removes the same four handlers.
 */
#include "rewards/coins_controller.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "ui/c_extension.hpp"

namespace ui {
namespace {

constexpr const char* kCoinsKey = "Coins";

using RewardHandler = ads::AdEvent<ads::IncentivadoEventArgs>::Handler;
using InterHandler = ads::AdEvent<ads::InterstitialEventArgs>::Handler;

// The four handlers, in the order they are subscribed.
struct CoinHandlers {
    RewardHandler loaded, reward;
    InterHandler opened, closed;
};

// Built anew by both start and onDestroy from the same methods and object, so that what is
// unsubscribed matches what was subscribed. A handler added here must be added to both.
CoinHandlers coinHandlers(CoinsController* c) {
    return {RewardHandler::of<&CoinsController::activarBotonRecomensa>(c),
            RewardHandler::of<&CoinsController::sumarMonedasPorRecompensa>(c),
            InterHandler::of<&CoinsController::interAbierto>(c),
            InterHandler::of<&CoinsController::interCerrado>(c)};
}

}  // namespace

void CoinsController::start() {
    // A first run has no saved balance and starts from 0.
    coins = runtime().settings().getInt(kCoinsKey, 0);
    showCoins();
    ads::PubliController* live = ads::PubliController::publiController;
    if (!live) {
        engine::Log::error("CoinsController: no mediation controller; coins will not follow ads");
        return;
    }
    publisher_ = live;
    CoinHandlers h = coinHandlers(this);
    live->OnIncentivadoCargado.subscribe(h.loaded);
    live->DarRecompensaIncentivado.subscribe(h.reward);
    live->OnInterstitialOpened.subscribe(h.opened);
    live->OnInterstitialClosed.subscribe(h.closed);
}

void CoinsController::onDestroy() {
    ads::PubliController* p = publisher_.get();
    // Empty when start found no controller, so there is nothing to leave.
    if (!p) return;
    CoinHandlers h = coinHandlers(this);
    p->OnIncentivadoCargado.unsubscribe(h.loaded);
    p->DarRecompensaIncentivado.unsubscribe(h.reward);
    p->OnInterstitialOpened.unsubscribe(h.opened);
    p->OnInterstitialClosed.unsubscribe(h.closed);
    publisher_ = nullptr;
}

// Finds the reward button's text, or logs which of the two is missing and returns null. The
// handler name serves only the log line.
engine::Text* CoinsController::label(const char* handler) {
    engine::GameObject* button = botonRecompensa.get();
    engine::Text* text = button ? button->getComponentInChildren<engine::Text>() : nullptr;
    if (!text)
        engine::Log::error(std::string("CoinsController.") + handler + ": " +
                           (button ? "the reward button has no label" : "no reward button"));
    return text;
}

void CoinsController::activarBotonRecomensa(ads::PubliController*,
                                            const ads::IncentivadoEventArgs& args) {
    engine::GameObject* button = botonRecompensa.get();
    if (!button) {
        // Called for its log line alone: without a button it reports "no reward button".
        label("activarBotonRecomensa");
        return;
    }
    button->setActive(true);
    // Appends rather than replaces, so loads from networks A and B leave "A Lista! B Lista! " at
    // the end of the label. The next reward puts the plain label back.
    if (engine::Text* text = label("activarBotonRecomensa")) text->text += args.Red + " Lista! ";
}

void CoinsController::sumarMonedasPorRecompensa(ads::PubliController*,
                                                const ads::IncentivadoEventArgs&) {
    engine::Text* text = label("sumarMonedasPorRecompensa");
    if (!text) return;
    text->text = kRewardLabel;
    // No null check is needed here: label returns a text only when the button exists.
    botonRecompensa->setActive(false);
    sumarMoneda();
}

void CoinsController::interAbierto(ads::PubliController*, const ads::InterstitialEventArgs& args) {
    engine::Log::info("bbb: Inter abierto: " + args.Red);
}

void CoinsController::interCerrado(ads::PubliController*, const ads::InterstitialEventArgs& args) {
    engine::Log::info("bbb: Inter cerrado: " + args.Red);
}

void CoinsController::sumarMoneda() {
    auto& settings = runtime().settings();
    // One more than the balance as it is saved: another game on the same data folder may have
    // added to it meanwhile.
    settings.addInt(kCoinsKey, 1);
    settings.flush();
    // Read back instead of counting up the field: if 5 is shown and another game has raised the
    // saved balance to 7, the store now holds 8, and 8 is shown, not 6.
    coins = settings.getInt(kCoinsKey, coins);
    showCoins();
}

void CoinsController::showCoins() {
    if (!gameObject().getComponent<engine::Text>())
        engine::Log::error("CoinsController on \"" + gameObject().name() + "\": no text to show " +
                           "the coins on");
    CExtension::SetText(&gameObject(), "Coins: " + std::to_string(coins));
}

}  // namespace ui
