#pragma once
// Every platform service in memory, for the headless game, the tests and the benchmarks:
//
//   headless::HeadlessPlatform platform({.locale = "es_ES"});
//   engine::Runtime rt(platform.services(), {dataDir, assetsDir});
//   platform.clock().frames(rt, 60);
//
// The platform must outlive the runtime (declare it first). The device bridge answers from the
// device's locale, as the desktop build's does; web views fetch their pages for real; the ad and
// analytics SDKs are the simulated ones on the virtual clock the fixed clock moves on, with a
// simulated user who closes full-screen ads; the wall clock reads game time from a fixed start.

#include <cstdint>
#include <string>

#include "engine/core/wall_clock.hpp"
#include "engine/runtime/platform.hpp"
#include "platform/headless/fixed_clock.hpp"
#include "platform/headless/headless_web_views.hpp"
#include "platform/headless/memory_device.hpp"
#include "platform/headless/recording_mixer.hpp"
#include "platform/sdk/locale_device_bridge.hpp"
#include "platform/sdk/simulated_sdks.hpp"

namespace headless {

struct HeadlessOptions {
    std::string locale = "en_US";
    int screenWidth = 540;
    int screenHeight = 960;
    sdk::SdkSettings sdk = {};
    sdk::AnalyticsConfig analytics = {};
    // What the wall clock reads when the run starts; it then moves on with the run's game time.
    std::int64_t startSecondsSinceEpoch = engine::GameWallClock::kDefaultStart;
    // Where the device bridge reads the machine's id for the app (empty: systemd's).
    sdk::LocaleDeviceBridge::AppSpecificId machineId = {};
};

class HeadlessPlatform {
  public:
    explicit HeadlessPlatform(const HeadlessOptions& options = {});
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    MemoryDevice& device() { return device_; }
    RecordingMixer& mixer() { return mixer_; }
    sdk::SimulatedSdks& sdks() { return sdks_; }
    FixedClock& clock() { return clock_; }
    HeadlessWebViews& webViews() { return webViews_; }
    engine::Platform services();

  private:
    MemoryDevice device_;
    RecordingMixer mixer_;
    sdk::LocaleDeviceBridge bridge_;
    sdk::SimulatedSdks sdks_;
    FixedClock clock_{sdks_.clock()};
    HeadlessWebViews webViews_;
    engine::GameWallClock wallClock_;
};

}  // namespace headless
