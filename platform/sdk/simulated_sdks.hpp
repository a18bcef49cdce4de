#pragma once
// The simulated SDKs of one run, on one clock and one screen: what the headless platform and the
// window give a runtime in place of the phone's AdMob, Unity Ads and analytics SDKs.
//
//   sdk::SimulatedSdks sdks({.clock = sdk::SdkClock::Mode::Real, .settings = fromCommandLine});
//   platform.admob = &sdks.admob(); ...   // or sdks.fill(platform)

#include <memory>

#include "engine/runtime/platform.hpp"
#include "engine/sdk/ad_cover.hpp"
#include "platform/sdk/ad_screen.hpp"
#include "platform/sdk/sdk_clock.hpp"
#include "platform/sdk/sdk_settings.hpp"
#include "platform/sdk/simulated_admob.hpp"
#include "platform/sdk/simulated_analytics.hpp"
#include "platform/sdk/simulated_unity_ads.hpp"

namespace sdk {

struct SimulatedSdksOptions {
    SdkClock::Mode clock = SdkClock::Mode::Virtual;
    bool simulatedUser = true;  // headless: a user who closes full-screen ads by themselves
    SdkSettings settings = {};
    AnalyticsConfig analytics = {};
};

class SimulatedSdks : private engine::AdCover {
  public:
    explicit SimulatedSdks(SimulatedSdksOptions options);
    SimulatedSdks(const SimulatedSdks&) = delete;
    SimulatedSdks& operator=(const SimulatedSdks&) = delete;

    SdkClock& clock() { return clock_; }
    AdScreen& screen() { return screen_; }
    SimulatedAdmob& admob() { return admob_; }
    SimulatedUnityAds& unityAds() { return unity_; }
    SimulatedAnalytics& analytics() { return analytics_; }
    // Puts the three SDKs into `platform`.
    void fill(engine::Platform& platform);

  private:
    bool covered() const override;

    const SdkSettings settings_;
    SdkClock clock_;
    AdScreen screen_;
    SimulatedAdmob admob_;
    SimulatedUnityAds unity_;
    SimulatedAnalytics analytics_;
};

}  // namespace sdk
