/*
 * Builds the in-memory services from one set of options and lends them to the runtime as a struct
 * of pointers into this object.
 */
#include "platform/headless/headless_platform.hpp"

namespace headless {

// Members are built in declaration order: the bridge takes device_ and clock_ takes the clock of
// sdks_, so both of those must stay declared first.
HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options)
    : bridge_(device_, options.machineId),
      sdks_({.clock = sdk::SdkClock::Mode::Virtual,
             .simulatedUser = true,
             .settings = options.sdk,
             .analytics = options.analytics}),
      wallClock_(options.startSecondsSinceEpoch) {
    device_.setLocale(options.locale);
    device_.setScreenSize(options.screenWidth, options.screenHeight);
}

engine::Platform HeadlessPlatform::services() {
    engine::Platform platform{.device = &device_,
                              .mixer = &mixer_,
                              .clipboard = &device_,
                              .urlOpener = &device_,
                              .deviceBridge = &bridge_,
                              .webViews = &webViews_,
                              .wallClock = &wallClock_};
    sdks_.fill(platform);
    return platform;
}

}  // namespace headless
