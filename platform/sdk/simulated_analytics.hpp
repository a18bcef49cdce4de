#pragma once
// A stand-in for the analytics SDK. It initialises on its own thread after the latency, reports
// each app activation to the ad server's activation endpoint (so the maker sees activations in
// `maze-adserver --report`), and its own screen can be made to cover the game for a while, which
// it tells through the game-shown callback, as the real SDK does with its surveys.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/server_endpoint.hpp"
#include "engine/sdk/analytics_sdk.hpp"
#include "platform/sdk/sdk_clock.hpp"
#include "platform/sdk/sdk_settings.hpp"

namespace sdk {

// The SDK's own settings, as a phone app gives its analytics SDK: where activations go (none:
// nowhere, only logged) and what app they are for.
struct AnalyticsConfig {
    std::optional<engine::ServerEndpoint> server;  // the ad server
    int appId = 0;
    std::string version = "1";
    bool failsToInitialize = false;  // a broken SDK, for tests
};

class SimulatedAnalytics : public engine::AnalyticsSdk {
  public:
    SimulatedAnalytics(SdkClock& clock, const SdkSettings& settings, AnalyticsConfig config);
    ~SimulatedAnalytics() override;

    bool isInitialized() const override;
    void initialize(std::function<void()> initialized,
                    std::function<void(bool isGameShown)> gameShown) override;
    void activateApp() override;

    // The SDK's own screen covers the game now and leaves it `seconds` later.
    void coverGame(double seconds);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sdk
