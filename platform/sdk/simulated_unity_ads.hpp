#pragma once
// A stand-in for the Unity Ads SDK that behaves like the real one where an adapter can go wrong:
// every listener call and banner callback comes on its own thread after the latency; a load fills
// or fails by the network's fill rate; a game id that is not decimal makes every request fail; a
// placement shown while not ready finishes as failed; a shown video stays until the user closes
// it and finishes as finished only when it played to its end (skipped otherwise). The consent
// setting it was given goes with every request it logs: "unity sdk: load PLACEMENT
// consent=true|false".

#include <memory>
#include <string>

#include "engine/sdk/unity_ads_sdk.hpp"
#include "platform/sdk/ad_screen.hpp"
#include "platform/sdk/sdk_clock.hpp"
#include "platform/sdk/sdk_settings.hpp"

namespace sdk {

class SimulatedUnityAds : public engine::UnityAdsSdk {
  public:
    // All three must outlive the SDK.
    SimulatedUnityAds(SdkClock& clock, AdScreen& screen, const SdkSettings& settings);
    ~SimulatedUnityAds() override;

    void setConsent(bool consent) override;
    void initialize(const std::string& gameId, bool testMode) override;
    void addListener(std::shared_ptr<engine::UnityAdsListener> listener) override;
    void removeListener(const std::shared_ptr<engine::UnityAdsListener>& listener) override;
    void load(const std::string& placementId) override;
    bool isReady(const std::string& placementId) const override;
    void show(const std::string& placementId) override;

    void setBannerPositionBottomCenter() override;
    void loadBanner(const std::string& placementId, std::function<void()> loaded,
                    std::function<void(const std::string& message)> error) override;
    void showBanner(const std::string& placementId) override;
    void hideBanner() override;

    // What the SDK was last told about consent; none before it was told anything.
    std::optional<bool> consent() const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace sdk
