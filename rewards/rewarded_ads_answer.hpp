#pragma once
// The reward widgets' answer to the rewarded-ad offer of the UI kit (ui/rewarded_ads.hpp): the
// count it reads is the readiness count's (none without a ControladorIncentivado), and its yes
// asks the mediation controller for the rewarded ad ("PubliController: there is no live mediation
// controller" without one).

#include "ui/rewarded_ads.hpp"

namespace ui {

RewardedAds rewardedAdsAnswer();

}  // namespace ui
