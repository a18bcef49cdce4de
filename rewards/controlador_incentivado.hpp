#pragma once
// The rewarded-ad readiness count: how many rewarded ads have reported loading in this run, from
// any network. Screens read it to tell whether a rewarded ad is ready (the rewarded-ad offer
// dialog disables its yes button while it is 0). The count only grows: showing or finishing a
// rewarded ad does not lower it.
//
// The tracker lives in the first scene and survives scene loads once started; the last one
// started is the one screens read. It subscribes to the mediation controller's loaded event when
// it starts (logged, and nothing is counted, if there is no controller then) and leaves it when
// it is destroyed.

#include <cstdint>

#include "ads/mediation/event_args.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace ui {

class ControladorIncentivado : public engine::Component {
  public:
    static ControladorIncentivado* _Instance;
    std::int32_t incentivados_cargados = 0;

    void start() override;
    void onDestroy() override;

    // Handler of OnIncentivadoCargado: one more loaded rewarded ad.
    void incentivadoCargado(ads::PubliController* sender, const ads::IncentivadoEventArgs& args);
    int getIncentivadosCargados() const { return incentivados_cargados; }
    // Back to 0, then every network is asked to load a rewarded ad again.
    static void recargarIncentivados();

    // Each logs and reloads; no event is connected to them, so nothing resets the count or
    // reloads around interstitials.
    void interAbierto(ads::PubliController* sender, const ads::InterstitialEventArgs& args);
    void interCerrado(ads::PubliController* sender, const ads::InterstitialEventArgs& args);

  private:
    engine::Ref<ads::PubliController> publisher_;  // where it subscribed
};

}  // namespace ui
