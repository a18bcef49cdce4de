#pragma once
// What the rewarded-ad offer asks of the ad layer, which stands above the UI kit: how many
// rewarded ads have loaded, and showing one. The reward widgets (rewards/rewarded_ads_answer.hpp)
// answer from the readiness count and the mediation controller; whoever builds the dialog
// manager hands it their answer (the game's first scene does). Unanswered, the offer counts none
// loaded and its yes button finds no controller to ask.

#include <functional>
#include <optional>

namespace ui {

struct RewardedAds {
    // How many rewarded ads have loaded in this run; none while nothing counts them.
    std::function<std::optional<int>()> loaded;
    // Asks for the rewarded ad of a placement.
    std::function<void(int placement)> show;
};

}  // namespace ui
