#include "platform/desktop/desktop_platform.hpp"
#include "tests/support/log_capture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"

namespace desktop {
namespace {

// Without a window the game runs headless: create() says why in one line and gives none.
TEST(DesktopPlatform, NoDisplayOrNoGlGivesNoPlatformAndOneLine) {
    struct Case {
        const char* driver;
        const char* line;
    } cases[] = {
        {"x11", "no display"},          // X, but nowhere to connect
        {"dummy", "no usable OpenGL"},  // a video driver without GL, asked for
        {"", "no display"},             // SDL's choice: an offscreen driver shows nothing
    };
    for (const Case& c : cases) {
        setenv("SDL_VIDEODRIVER", c.driver, 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        testing_support::LogCapture::start();
        DesktopOptions o;
        o.audio = false;
        EXPECT_EQ(DesktopPlatform::create(o), nullptr) << c.driver;
        EXPECT_EQ(testing_support::LogCapture::count(c.line), 1u) << c.driver;
        EXPECT_EQ(testing_support::LogCapture::count("desktop:"), 1u) << c.driver;
    }
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace desktop
