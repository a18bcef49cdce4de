#pragma once
// What the screenshot tests share: a window and a runtime under the virtual display, frames
// read back as pictures, and ways to look at pixels.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/desktop/desktop_platform.hpp"
#include "platform/sdk/locale_device_bridge.hpp"
#include "tests/desktop/screenshot/virtual_display.hpp"
#include "tests/support/log_capture.hpp"

namespace desktop_test {

using gl::Bitmap;

struct Rgb {
    float r, g, b;
};

// A left mouse button going down or up at a window pixel.
inline SDL_Event mouseEvent(Uint32 type, engine::Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(at.x);
    e.button.y = int(at.y);
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The mean colour of the 5x5 pixels around a point.
inline Rgb colorAt(const gl::Bitmap& image, engine::Vec2 p) {
    Rgb sum{0, 0, 0};
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int x = int(p.x) + dx, y = int(p.y) + dy;
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const std::uint8_t* px = image.at(x, y);
            sum.r += px[0] / 255.0f;
            sum.g += px[1] / 255.0f;
            sum.b += px[2] / 255.0f;
            ++n;
        }
    return n ? Rgb{sum.r / n, sum.g / n, sum.b / n} : sum;
}

inline float brightness(Rgb c) {
    return (c.r + c.g + c.b) / 3;
}

inline engine::Vec2 plus(engine::Vec2 a, engine::Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}

inline bool isInk(const std::uint8_t* px) {
    return px[0] > 200 && px[1] > 200 && px[2] > 200;
}

// Ink pixels inside a rectangle, and the topmost row that has any.
struct Ink {
    int count = 0;
    int top = -1;
};
inline Ink inkIn(const gl::Bitmap& image, engine::Vec2 center, engine::Vec2 size) {
    Ink ink;
    for (int y = int(center.y - size.y / 2); y < int(center.y + size.y / 2); ++y)
        for (int x = int(center.x - size.x / 2); x < int(center.x + size.x / 2); ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            if (!isInk(image.at(x, y))) continue;
            ++ink.count;
            if (ink.top < 0) ink.top = y;
        }
    return ink;
}

// The pixels inside a rectangle for which `matches(px)` holds (px: red, green, blue bytes).
template <class Matches>
int pixelsIn(const gl::Bitmap& image, engine::Vec2 center, engine::Vec2 size, Matches matches) {
    int n = 0;
    for (int y = int(center.y - size.y / 2); y < int(center.y + size.y / 2); ++y)
        for (int x = int(center.x - size.x / 2); x < int(center.x + size.x / 2); ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            n += matches(image.at(x, y)) ? 1 : 0;
        }
    return n;
}

// Rows of a rectangle that carry ink, counted as separate lines of text.
inline int inkLines(const gl::Bitmap& image, engine::Vec2 center, engine::Vec2 size) {
    int lines = 0;
    bool inLine = false;
    for (int y = int(center.y - size.y / 2); y < int(center.y + size.y / 2); ++y) {
        bool ink = inkIn(image, {center.x, float(y) + 0.5f}, {size.x, 1}).count > 0;
        if (ink && !inLine) ++lines;
        inLine = ink;
    }
    return lines;
}

// Where a world point appears on a width x height screen through a camera at `position` turned
// by `rotation`, worked out from the camera's axes (none of the renderer's matrices).
inline engine::Vec2 projectThrough(const engine::Vec3& position, const engine::Quat& rotation,
                                   float fieldOfView, engine::Vec2 screen,
                                   const engine::Vec3& point) {
    engine::Vec3 d = point - position;
    float x = d.dot(rotation.rotate({1, 0, 0}));
    float y = d.dot(rotation.rotate({0, 1, 0}));
    float z = d.dot(rotation.rotate({0, 0, 1}));
    float k = (screen.y / 2) / std::tan(fieldOfView * 3.14159265f / 360);
    return {screen.x / 2 + x / z * k, screen.y / 2 - y / z * k};
}

class Screenshot : public ::testing::Test {
  protected:
    void SetUp() override {
        VirtualDisplay& display = VirtualDisplay::get();
        if (!display.available()) GTEST_SKIP() << "no display: " << display.problem();
        testing_support::LogCapture::start();
    }
    void TearDown() override {
        if (rt_ && platform_) platform_->detach(*rt_);
        rt_.reset();
        platform_.reset();
    }

    static desktop::DesktopOptions options() {
        desktop::DesktopOptions o;
        o.assetsDir = MAZE_SOURCE_ASSETS;
        o.audio = false;
        o.vsync = false;
        o.openUrls = false;
        o.fixedStep = 1.0 / 60;
        o.multisample = 0;  // exact pixels: no antialiasing on any driver
        return o;
    }
    // The window and a runtime on it (settings in `dataDir`, or in memory).
    void start(desktop::DesktopOptions o = options(), std::filesystem::path dataDir = {}) {
        platform_ = desktop::DesktopPlatform::create(o);
        ASSERT_TRUE(platform_) << "no window or GL under the virtual display";
        bridge_ = std::make_unique<sdk::LocaleDeviceBridge>(platform_->device());
        sdks_ = std::make_unique<sdk::SimulatedSdks>(sdk::SimulatedSdksOptions{});
        rt_ = std::make_unique<engine::Runtime>(
            platform_->services(*bridge_, *sdks_),
            engine::RuntimeOptions{std::move(dataDir), MAZE_SOURCE_ASSETS});
    }
    // The window showing `scene`.
    void open(engine::Runtime::SceneBuilder scene, desktop::DesktopOptions o = options()) {
        start(o);
        if (!rt_) return;
        rt_->registerScene("Scene", std::move(scene));
        rt_->loadSceneNow("Scene");
    }

    // Runs n frames and returns the last one as drawn (also written to $MAZE_SCREENSHOT_DIR,
    // named after the test and `tag`).
    gl::Bitmap frames(int n, const std::string& tag = {}) {
        gl::Bitmap shot;
        for (int i = 0; i < n; ++i) platform_->step(*rt_, 1.0 / 60, i == n - 1 ? &shot : nullptr);
        if (const char* dir = std::getenv("MAZE_SCREENSHOT_DIR")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->name()) + (tag.empty() ? "" : "_" + tag);
            gl::writePng(std::filesystem::path(dir) / (name + ".png"), shot);
        }
        return shot;
    }

    std::unique_ptr<desktop::DesktopPlatform> platform_;
    std::unique_ptr<sdk::LocaleDeviceBridge> bridge_;
    std::unique_ptr<sdk::SimulatedSdks> sdks_;
    std::unique_ptr<engine::Runtime> rt_;
};

}  // namespace desktop_test
