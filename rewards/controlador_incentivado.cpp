/*
 * Counts rewarded-ad loads in one tracker that other code reaches through a static pointer. start
 * publishes the tracker and subscribes it to the controller's loaded event, each event raises the
 * count, and onDestroy undoes both steps. recargarIncentivados is static: it works on whichever
 * tracker is current and on the controller live at that moment, not on the one subscribed to.
 */
#include "rewards/controlador_incentivado.hpp"

#include <limits>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace ui {

ControladorIncentivado* ControladorIncentivado::_Instance = nullptr;

namespace {

const engine::ClassReset gResetTracker([] { ControladorIncentivado::_Instance = nullptr; });

using LoadedHandler = ads::AdEvent<ads::IncentivadoEventArgs>::Handler;

}  // namespace

void ControladorIncentivado::start() {
    // Set before the controller is looked up, so a tracker without a controller can still be read
    // and reports 0.
    _Instance = this;
    runtime().world().setSurviveSceneLoads(&gameObject());
    ads::PubliController* live = ads::PubliController::publiController;
    if (!live) {
        engine::Log::error(
            "ControladorIncentivado: no mediation controller; rewarded loads will not be counted");
        return;
    }
    publisher_ = live;
    live->OnIncentivadoCargado.subscribe(
        LoadedHandler::of<&ControladorIncentivado::incentivadoCargado>(this));
}

void ControladorIncentivado::onDestroy() {
    if (ads::PubliController* p = publisher_.get())
        p->OnIncentivadoCargado.unsubscribe(
            LoadedHandler::of<&ControladorIncentivado::incentivadoCargado>(this));
    // A tracker started later may have taken the pointer over; destroying the older one must not
    // clear it.
    if (_Instance == this) _Instance = nullptr;
}

void ControladorIncentivado::incentivadoCargado(ads::PubliController*,
                                                const ads::IncentivadoEventArgs&) {
    // Stops at the largest value, because overflowing a signed integer is undefined.
    if (incentivados_cargados < std::numeric_limits<std::int32_t>::max()) ++incentivados_cargados;
}

void ControladorIncentivado::recargarIncentivados() {
    if (!_Instance) {
        engine::Log::error("ControladorIncentivado: no tracker to reload the rewarded ads of");
        return;
    }
    // Zeroed before the request, so that a load reported while cargarIncentivado is still running
    // is counted and not wiped.
    _Instance->incentivados_cargados = 0;
    if (ads::PubliController* live = ads::PubliController::publiController)
        live->cargarIncentivado();
    else
        engine::Log::error("PubliController: there is no live mediation controller");
    engine::Log::info("aaab: Recargando Incentivados");
}

void ControladorIncentivado::interAbierto(ads::PubliController*,
                                          const ads::InterstitialEventArgs& args) {
    engine::Log::info("aaab: Inter abierto: " + args.Red);
    recargarIncentivados();
}

void ControladorIncentivado::interCerrado(ads::PubliController*,
                                          const ads::InterstitialEventArgs& args) {
    engine::Log::info("aaab: Inter cerrado: " + args.Red);
    recargarIncentivados();
}

}  // namespace ui
