#pragma once
// A stand-in for the AdMob SDK that behaves like the real one where an adapter can go wrong: its
// events come on its own thread after the load's latency; a load fills or fails by the network's
// fill rate; a unit id not of the network's form ("ca-app-pub-", 16 digits, "/", 10 digits) fails
// as an invalid request; showing what has not loaded fails as the SDK does (an interstitial does
// nothing, a rewarded ad reports that it failed to show); a shown ad stays on screen until the
// user closes it; a rewarded video pays only when it has played to its end. Every request is
// logged as "admob sdk: load KIND UNIT" with its extras as " key=value".

#include <memory>
#include <random>
#include <string>

#include "engine/sdk/admob_sdk.hpp"
#include "platform/sdk/ad_screen.hpp"
#include "platform/sdk/sdk_clock.hpp"
#include "platform/sdk/sdk_settings.hpp"

namespace sdk {

class SimulatedAdmob : public engine::AdmobSdk {
  public:
    // All three must outlive the SDK.
    SimulatedAdmob(SdkClock& clock, AdScreen& screen, const SdkSettings& settings);
    ~SimulatedAdmob() override;

    void initialize(std::function<void()> done) override;
    std::unique_ptr<engine::AdmobAd> createInterstitial(const std::string& unitId) override;
    std::unique_ptr<engine::AdmobAd> createBanner(const std::string& unitId) override;
    std::unique_ptr<engine::AdmobAd> createRewarded(const std::string& unitId) override;

    // Whether `unitId` has the form of an AdMob ad unit id.
    static bool validUnitId(const std::string& unitId);

    struct Impl;

  private:
    std::unique_ptr<engine::AdmobAd> create(const char* kind, const std::string& unitId);
    std::unique_ptr<Impl> impl_;
};

}  // namespace sdk
