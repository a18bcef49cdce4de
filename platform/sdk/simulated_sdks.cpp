/*
 * Builds one run's SDKs on a shared clock and ad screen; fill() hands out plain pointers to
 * members, so this object must outlive the platform's use of them.
 */
#include "platform/sdk/simulated_sdks.hpp"

namespace sdk {

SimulatedSdks::SimulatedSdks(SimulatedSdksOptions options)
    : settings_(std::move(options.settings)),
      clock_(options.clock),
      screen_(options.simulatedUser, settings_.userCloseSeconds),
      admob_(clock_, screen_, settings_),
      unity_(clock_, screen_, settings_),
      analytics_(clock_, settings_, std::move(options.analytics)) {}

void SimulatedSdks::fill(engine::Platform& platform) {
    platform.admob = &admob_;
    platform.unityAds = &unity_;
    platform.analytics = &analytics_;
    platform.adCover = this;
}

// Banners do not count: only a full-screen ad covers the game.
bool SimulatedSdks::covered() const {
    return screen_.top(clock_.now()).has_value();
}

}  // namespace sdk
