#pragma once
// A run with the real network adapters on the simulated SDKs: the mediation controller, the AdMob
// and Unity Ads adapters in its registry (in that order) and the analytics bootstrap, in a first
// scene "Init", with two more scenes to load ("Menu" carries banners, "Play" none). Headless, on
// the fixed clock, so the SDKs' latencies and the simulated user's closes fall in the same frames
// every time.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ads/mediation/publi_controller.hpp"
#include "ads/networks/in_admob_controller.hpp"
#include "ads/networks/in_unity_ads_controller.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/manual_wall_clock.hpp"

namespace networks_test {

struct NetworkSetup {
    sdk::SdkSettings sdk = {};
    std::string locale = "en_US";
    // Applied to the controller before it wakes (waterfalls, scene lists).
    std::function<void(ads::PubliController&)> settings = {};
};

class NetworkRun {
  public:
    // Starts "Init" and runs one frame: the controller has started with its built-in tables.
    explicit NetworkRun(NetworkSetup setup = {});
    ~NetworkRun();

    engine::Runtime& rt() { return *runtime_; }
    headless::HeadlessPlatform& platform() { return *platform_; }
    ads::PubliController& controller() { return *ads::PubliController::publiController; }
    ads::InAdmobController& admob() { return *admob_; }
    ads::InUnityAdsController& unity() { return *unity_; }

    // The configuration step's last step, without a server: the registry, every adapter
    // initialised. Then `seconds` pass, so the SDKs have initialised and loaded what they load.
    void buildRegistry(double seconds = 2);
    void frames(int n = 1);
    void seconds(double s);
    void load(const std::string& scene);  // and runs the frame that loads it
    // The user closes the full-screen ad on screen.
    bool closeAd();

  private:
    const std::int64_t now_ = 1'700'000'000;
    testing_support::ManualWallClock clock_{now_};
    std::unique_ptr<headless::HeadlessPlatform> platform_;
    std::unique_ptr<engine::Runtime> runtime_;
    ads::InAdmobController* admob_ = nullptr;
    ads::InUnityAdsController* unity_ = nullptr;
};

// Counts one event's raises on the live controller.
struct Counter {
    int raised = 0;
    template <typename Args>
    void on(ads::AdEvent<Args>& event) {
        static const char operation = 0;
        event.subscribe(
            {this, &operation, [this](ads::PubliController*, const Args&) { ++raised; }});
    }
};

// Lines logged since the last LogCapture start or clear that contain `fragment`.
std::size_t logged(std::string_view fragment);

}  // namespace networks_test
