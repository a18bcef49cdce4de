#pragma once
// Every platform service in memory, for the headless game, the tests and the benchmarks:
//
//   headless::HeadlessPlatform platform({.locale = "es_ES"});
//   engine::Runtime rt(platform.services(), {dataDir, assetsDir});
//
// The platform must outlive the runtime (declare it first). The device bridge answers from the
// device's locale, as the desktop build's does.

#include <string>

#include "engine/core/platform.hpp"
#include "platform/headless/memory_device.hpp"
#include "platform/headless/recording_mixer.hpp"
#include "platform/sdk/locale_device_bridge.hpp"

namespace headless {

struct HeadlessOptions {
    std::string locale = "en_US";
    int screenWidth = 540;
    int screenHeight = 960;
};

class HeadlessPlatform {
  public:
    explicit HeadlessPlatform(const HeadlessOptions& options = {});
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    MemoryDevice& device() { return device_; }
    RecordingMixer& mixer() { return mixer_; }
    engine::Platform services();

  private:
    MemoryDevice device_;
    RecordingMixer mixer_;
    sdk::LocaleDeviceBridge bridge_{device_};
};

}  // namespace headless
