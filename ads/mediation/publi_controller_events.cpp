// Rewarded ads and the four ad events.

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"

namespace ads {

using engine::Log;

namespace {

void logRewardedLoadFailure(const std::string& why, std::size_t slot) {
    Log::error(
        "aaa PubliController-91: Error en Controladores Redes, no se puede cargar el "
        "Incentivado. " +
        why + " con la red num " + std::to_string(slot));
}

}  // namespace

void PubliController::cargarIncentivado() {
    Log::info("aaa PubliController-82: cargarIncentivado() ");
    PubliController* live = publiController;
    std::size_t count = live ? live->controladoresRedes.size() : 0;
    if (!live) Log::error("PubliController: there is no live mediation controller");
    if (live && !manejadoresRedes && count > 0) {
        if (!rewardedLoadPending)
            Log::info("PubliController: the rewarded ads load once the adapter registry is built");
        rewardedLoadPending = true;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        InControladorRedParent* adapter = manejadoresRedes && i < manejadoresRedes->size()
                                              ? (*manejadoresRedes)[i].get()
                                              : nullptr;
        if (!adapter) {
            logRewardedLoadFailure("registry slot " + std::to_string(i) + " is empty", i);
            continue;
        }
        // A failing adapter leaves the others to load theirs.
        try {
            adapter->cargarIncentivado();
        } catch (...) {
            logRewardedLoadFailure(engine::describe(std::current_exception()), i);
        }
    }
}

void PubliController::mostrarIncentivado(int i) {
    Log::info("aaa: Cargando Incentivado " + std::to_string(i));
    PubliController* live = publiController;
    if (!live) {
        Log::error("PubliController: there is no live mediation controller");
        return;
    }
    if (outsideTables(kIncentivados, i, *live)) return;
    indicesCascadaIncentivados[std::size_t(i)] = 0;
    cargarSiguienteIncentivado(i);
}

// Each report is handled on the main thread: one from an SDK thread is posted there and handled
// when the frame loop runs its queue, against the subscribers of that moment.

void PubliController::IncentivadoCargado(const std::string& red) {
    if (handedToMainThread(&PubliController::IncentivadoCargado, red)) return;
    Log::info("aaa PubliController-98: Incentivado Cargado: " + red);
    IncentivadoEventArgs args;
    args.setRed(red);
    OnIncentivadoCargado.raise(publiController, args);
}

void PubliController::RecompensaIncentivado(const std::string& red) {
    if (handedToMainThread(&PubliController::RecompensaIncentivado, red)) return;
    IncentivadoEventArgs args;
    args.setRed(red);
    // A failing handler is not caught here: the reward line is then not written.
    DarRecompensaIncentivado.raise(publiController, args);
    Log::info("aaa PubliController-88: Dar recompensa: " + red);
}

void PubliController::InterstitialOpened(const std::string& red) {
    if (handedToMainThread(&PubliController::InterstitialOpened, red)) return;
    Log::info("aaa PubliController-94: Interstitial Abierto: " + red);
    InterstitialEventArgs args;
    args.setRed(red);
    try {
        OnInterstitialOpened.raise(publiController, args);
    } catch (...) {
        // An interstitial handler's failure ends the raise and goes no further.
    }
}

void PubliController::InterstitialCerrado(const std::string& red) {
    if (handedToMainThread(&PubliController::InterstitialCerrado, red)) return;
    InterstitialEventArgs args;
    args.setRed(red);
    try {
        OnInterstitialClosed.raise(publiController, args);
    } catch (...) {
        // As for an opened interstitial.
    }
}

}  // namespace ads
