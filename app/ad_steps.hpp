#pragma once
// The script steps that drive ads the way a player's taps do, for tests and bug reports:
//
//   ad banner N          the mediation controller's banner request for placement N
//   ad interstitial N    its paced interstitial request for placement N
//   ad rewarded N        its rewarded request for placement N
//   ad url ADDRESS       the house-ad network shows ADDRESS full-screen (mostrarURL)
//   ad close             the user closes the full-screen ad on screen
//   analytics cover S    the analytics SDK's screen covers the game for S seconds

#include <vector>

#include "platform/headless/script.hpp"
#include "platform/sdk/simulated_sdks.hpp"

namespace app {

std::vector<headless::ScriptCommand> adSteps(sdk::SimulatedSdks& sdks);

}  // namespace app
