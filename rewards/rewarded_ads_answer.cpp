/*
 * Supplies two callbacks, one reading the count of loaded rewarded ads and one showing an ad for a
 * placement. Both look up their static pointer on each call and capture nothing, so the answer may
 * be built before the tracker or the controller exists.
 */
#include "rewards/rewarded_ads_answer.hpp"

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/log.hpp"
#include "rewards/controlador_incentivado.hpp"

namespace ui {

RewardedAds rewardedAdsAnswer() {
    return {
        .loaded = []() -> std::optional<int> {
            const ControladorIncentivado* tracker = ControladorIncentivado::_Instance;
            // No value means there is no tracker, which differs from 0, a tracker that has seen no
            // load.
            if (!tracker) return std::nullopt;
            return tracker->incentivados_cargados;
        },
        .show =
            [](int placement) {
                if (ads::PubliController* live = ads::PubliController::publiController)
                    live->mostrarIncentivado(placement);
                else
                    engine::Log::error("PubliController: there is no live mediation controller");
            },
    };
}

}  // namespace ui
