#pragma once
// Boots the game headless in a fresh data folder and drives it like a player: frames and
// seconds, touches, tilt, the joystick, the back key and clicks on named controls; reads
// settings, objects and log lines.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/input.hpp"
#include "engine/net/server_endpoint.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace testing_support {

struct HarnessOptions {
    std::string locale = "en_US";
    int screenWidth = 540;
    int screenHeight = 960;
    bool persistent = true;  // keep settings in the data folder (false: memory only)
    std::optional<engine::ServerEndpoint> adServer = {};  // none: no ads, as with --ad-server off
    sdk::SdkSettings sdk = {};      // the simulated SDKs, as --sdk-fill and --sdk-latency
    bool machineIdReadable = true;  // false: the device id cannot be read
};

class GameHarness {
  public:
    explicit GameHarness(HarnessOptions options = {});

    engine::Runtime& rt() { return *runtime_; }
    engine::World& world() { return runtime_->world(); }
    headless::RecordingMixer& mixer() { return platform_->mixer(); }
    headless::MemoryDevice& device() { return platform_->device(); }
    headless::HeadlessPlatform& platform() { return *platform_; }

    // Registers the game's scenes and starts the first one (as launching the app does).
    void boot();
    // Boots and goes straight to the level, as --level does.
    void bootLevel(int level);
    // Ends this run (flushing as a normal exit does) and launches the app again on the same data.
    void relaunch();

    void step(int frames = 1);
    void seconds(double s);
    // Steps until `done` holds; false if it did not within `maxFrames`.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 6000);
    bool stepUntilScene(std::string_view scene, int maxFrames = 600);

    void touchDown(float x, float y);
    void touchMove(float x, float y);
    void touchUp(float x, float y);
    // Down in one frame, up in the next.
    void tap(float x, float y);
    void tapObject(std::string_view name);
    void tilt(float x, float y, float z);
    void joystick(float h, float v);
    void back();
    bool click(std::string_view name);

    int setting(std::string_view key, int defaultValue = -999);
    void setSetting(std::string_view key, int value);
    engine::GameObject* find(std::string_view name);
    bool logged(std::string_view fragment) const { return LogCapture::contains(fragment); }

    static std::filesystem::path assetsDir();

  private:
    void create();

    HarnessOptions options_;
    std::optional<TempFolder> dataFolder_;
    std::unique_ptr<headless::HeadlessPlatform> platform_;
    std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace testing_support
