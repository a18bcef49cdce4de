#pragma once
// A bare runtime on the headless platform for the UI kit's pieces: a canvas to put them on and
// frames of exactly 1/60 s of game time.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/overlay/builder.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"

namespace ui_test {

class UiRun {
  public:
    // Settings in memory, unless a data folder is given.
    explicit UiRun(const std::string& locale = "en_US", std::filesystem::path dataDir = {})
        : platform_({.locale = locale}), rt_(platform_.services(), {std::move(dataDir), {}}) {
        testing_support::LogCapture::start();
        canvas_ = engine::overlay::canvas(rt_.world(), {.name = "Canvas", .fitScreen = true});
    }
    engine::Runtime& rt() { return rt_; }
    engine::World& world() { return rt_.world(); }
    engine::GameObject* canvas() { return canvas_; }
    void frames(int n = 1) { platform_.clock().frames(rt_, n); }
    void seconds(double s) { platform_.clock().seconds(rt_, s); }

  private:
    headless::HeadlessPlatform platform_;
    engine::Runtime rt_;
    engine::GameObject* canvas_ = nullptr;
};

}  // namespace ui_test
