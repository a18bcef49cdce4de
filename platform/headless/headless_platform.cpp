#include "platform/headless/headless_platform.hpp"

namespace headless {

HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options) {
    device_.setLocale(options.locale);
    device_.setScreenSize(options.screenWidth, options.screenHeight);
}

engine::Platform HeadlessPlatform::services() {
    return {.device = &device_,
            .mixer = &mixer_,
            .clipboard = &device_,
            .urlOpener = &device_,
            .deviceBridge = &bridge_};
}

}  // namespace headless
