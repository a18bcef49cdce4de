#pragma once
// The coin counter: the player's coin balance, kept in the settings store under "Coins" and
// shown on the text of its own object as "Coins: N". A reward button appears when a rewarded ad
// has loaded (its label collects the networks that reported), and every reward granted adds
// exactly one coin, whatever the network, stored and saved at once.
//
// It subscribes to the mediation controller's four events when it starts (logged, and nothing
// follows, if there is no controller then) and leaves them when it is destroyed: the controller
// outlives the scene, and no event may reach a counter that is gone. The balance stops at the
// largest 32-bit value instead of wrapping round.

#include <cstdint>

#include "ads/mediation/event_args.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Text;
}

namespace ui {

class CoinsController : public engine::Component {
  public:
    static constexpr const char* kRewardLabel = "Mostrar Incentivado Admob (+1 Coin)";

    std::int32_t coins = 0;
    // The reward button; its label is the first text on it or below it. Both are required.
    engine::ObjectRef botonRecompensa;

    void start() override;
    void onDestroy() override;

    void activarBotonRecomensa(ads::PubliController* sender, const ads::IncentivadoEventArgs& args);
    void sumarMonedasPorRecompensa(ads::PubliController* sender,
                                   const ads::IncentivadoEventArgs& args);
    void interAbierto(ads::PubliController* sender, const ads::InterstitialEventArgs& args);
    void interCerrado(ads::PubliController* sender, const ads::InterstitialEventArgs& args);
    // One more coin, stored, saved and shown.
    void sumarMoneda();

  private:
    void showCoins();
    engine::Text* label(const char* handler);

    engine::Ref<ads::PubliController> publisher_;  // where it subscribed
};

}  // namespace ui
