#pragma once
// A run with the house-ad adapter in the mediation controller's registry, headless, in a fresh
// data folder: the controller's clock is `now` (a test moves it), the catalogue is whatever a
// test reads into it, and pages load from the embedded ad server when the run has one (none: the
// default pages have no host and are not loaded, so nothing leaves the machine).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/house/in_nuestra_controller.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "ads/server_setting/ad_server_connection.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/manual_wall_clock.hpp"
#include "tests/support/temp_folder.hpp"

namespace house_test {

struct HouseSetup {
    bool embeddedServer = false;
    std::string locale = "en_US";
    int screenHeight = 960;
};

class HouseRun {
  public:
    explicit HouseRun(HouseSetup setup = {});
    ~HouseRun();

    engine::Runtime& rt() { return *runtime_; }
    headless::HeadlessPlatform& platform() { return *platform_; }
    ads::InNuestraController& house() { return *ads::InNuestraController::esta; }
    ads::PubliController& controller() { return *ads::PubliController::publiController; }
    const std::filesystem::path& dataDir() const { return data_.path(); }

    void frames(int n = 1);
    // Counts of the controller's reports to the house network's key, since the run began.
    int opened = 0, closed = 0, rewards = 0, loaded = 0;

    // The run's wall clock, whole seconds.
    std::int64_t now = 1'700'000'000;

  private:
    testing_support::ManualWallClock clock_{now};
    testing_support::TempFolder data_;
    std::unique_ptr<ads::AdServerConnection> server_;
    std::unique_ptr<headless::HeadlessPlatform> platform_;
    std::unique_ptr<engine::Runtime> runtime_;
};

// A catalogue read from a campaign document, as the request routine reads it.
std::optional<ads::InNuestraController::Catalogue> catalogueOf(const std::string& json);

}  // namespace house_test
