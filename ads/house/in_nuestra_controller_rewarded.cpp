// The rewarded page: shown at once (the network is always ready), locked for 15 seconds on the
// mediation controller's clock, and granting the reward when closed after that.

#include "ads/house/house_geometry.hpp"
#include "ads/house/in_nuestra_controller.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/runtime/runtime.hpp"

namespace ads {

using engine::Log;

// A catalogue hit supplies the page's address; when the search ends any other way, a default
// address is built from kDefaultIncentivadoPath. That branch reads the placement table with at(),
// so an index outside it throws std::out_of_range before a new page is made.
void InNuestraController::mostrarIncentivado(int indice) {
    // An earlier rewarded page still up would be left on screen with nothing to close it: it
    // goes first, without a reward.
    if (live(webViewIncentivado)) {
        closeView(webViewIncentivado);
        incentivadoBloqueadoHasta = 0;
        if (engine::GameObject* p = panel(2)) p->setActive(false);
    }
    SearchResult found = searchCatalogue(&InCampanya::getIncentivado);
    std::string address;
    if (found.end == SearchEnd::Found) {
        address = pageAddress(*found.recurso, found.campanya->id_app,
                              PubliController::ubicacionesIncentivados, indice, found.campanya->id);
        Log::info("aaa InNuestraController-399: " + address);
    } else {
        address = defaultFullScreenAddress(
            staticAddress(kDefaultIncentivadoPath), trackingContext(),
            PubliController::ubicacionesIncentivados.at(std::size_t(indice)).id);
    }
    Log::info("aaa InNuestraController-411: " + address);
    engine::WebView* view = newPage(Slot::Rewarded, "aaa InNuestraController-419: CallFromJS[",
                                    "aaa InNuestraController-425:2 CallOnError[",
                                    "aaa InNuestraController-433: CallOnLoaded[");
    webViewIncentivado = view;
    view->setMargins(geometry().fullScreen);
    ajustarBotonCerrar();
    loadPage(*view, address);
    // The page moves under the first child of panel 0, although the panel switched on with it is
    // panel 2. If panel 0 or that child is absent, the page keeps the parent it already has.
    if (engine::GameObject* inter = panel(0))
        if (engine::GameObject* holder = inter->child(0))
            view->gameObject().setParent(holder, true);
    view->setVisibility(true);
    if (engine::GameObject* p = panel(2)) p->setActive(true);
    // 64 bits, as the clock is.
    incentivadoBloqueadoHasta = PubliController::Time_now() + kLockSeconds;
    Log::info("aaa: empezando=> " + std::to_string(incentivadoBloqueadoHasta));
    if (engine::GameObject* c = contador.get()) c->setActive(true);
}

void InNuestraController::clickCerrarIncentivado() {
    // Zero means unlocked. The test is against zero, not against the clock: opened at 1000, the
    // page stores 1015, and clicks do nothing until the field is back at 0, however late they
    // come.
    if (incentivadoBloqueadoHasta > 0 || !live(webViewIncentivado)) return;
    closeView(webViewIncentivado);
    if (engine::GameObject* p = panel(2)) p->setActive(false);
    // This local hides the member function live() called above. With no controller the page still
    // closes, but no reward is granted.
    if (PubliController* live = PubliController::publiController)
        live->RecompensaIncentivado("Nuestra");
}

bool InNuestraController::isIncentivadoOpen() const {
    return live(webViewIncentivado);
}

std::optional<InNuestraController::CoveringPage> InNuestraController::coveringPage() const {
    // Tested first, so with both pages up the rewarded one is reported, and its flag turns true
    // only once the lock is 0.
    if (live(webViewIncentivado))
        return CoveringPage{botonCerrarIncentivado.get(), incentivadoBloqueadoHasta == 0};
    if (live(webViewInter)) return CoveringPage{botonCerrarInterstitial.get(), true};
    return std::nullopt;
}

}  // namespace ads
