#pragma once
// The game itself in the window under the virtual display: booted in a fresh data folder, in
// Spanish, with ways to reach a scene and to find a named control as laid out now.

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/overlay/rect.hpp"
#include "game/flow/scenes.hpp"
#include "platform/sdk/ad_views.hpp"
#include "tests/desktop/screenshot/screenshot_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace desktop_test {

// The window sizes the game's screens are checked at: small and common phones, the default
// window, and landscape ones up to a full-HD screen.
struct WindowSize {
    int width, height;
};
inline constexpr WindowSize kWindowSizes[] = {
    {360, 640}, {409, 728}, {540, 960}, {960, 540}, {1920, 1080}};

inline std::string sizeName(const WindowSize& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

class GameScreens : public Screenshot {
  protected:
    void SetUp() override {
        Screenshot::SetUp();
        if (IsSkipped()) return;
        desktop::DesktopOptions o = options();
        o.locale = "es_ES";
        start(o, data_.path());
        if (!rt_) return;
        sdk::AdViews::attach(*rt_, sdks_->screen(), sdks_->clock());
        game::registerScenes(*rt_);
        rt_->loadSceneNow(game::scenes::First);
    }
    bool reach(const char* scene, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && rt_->activeScene() != scene; ++i) frames(1);
        return rt_->activeScene() == scene;
    }
    // The centre and size of a named overlay object as laid out now.
    engine::OverlayRect& rect(const char* name) {
        engine::GameObject* o = rt_->world().find(name);
        EXPECT_NE(o, nullptr) << name;
        static engine::OverlayRect none;
        auto* r = o ? o->getComponent<engine::OverlayRect>() : nullptr;
        return r ? *r : none;
    }

    testing_support::TempFolder data_;
};

}  // namespace desktop_test
