#pragma once
// How the simulated SDKs behave, so a player (or a test) can watch a waterfall hand on: how long
// a load or an initialisation takes, how often each network fills a request, how long a rewarded
// video plays and how soon the simulated user closes a full-screen ad. From the command line:
// --sdk-fill admob=0.5,unity=0 and --sdk-latency 0.5.

#include <string>
#include <string_view>

#include "engine/core/result.hpp"

namespace sdk {

struct SdkSettings {
    double latencySeconds = 0.5;  // every load and initialisation
    double videoSeconds = 5;      // a rewarded video, and a network's video interstitial
    double userCloseSeconds = 2;  // headless: after the ad may be closed
    double admobFill = 1;         // 0..1, for every unit of the network
    double unityFill = 1;

    double fillRate(std::string_view network) const;
};

// "admob=0.5,unity=0" into the settings' fill rates: networks admob and unity, 0 to 1.
engine::Result<bool> parseFill(std::string_view text, SdkSettings& settings);

}  // namespace sdk
