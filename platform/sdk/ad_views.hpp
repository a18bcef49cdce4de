#pragma once
// What the simulated SDKs put on screen, as views over the game's own, the way a phone's ad SDKs
// add their views over the game's: a 320 x 50 banner marked "Test Ad" at the bottom centre, and
// over everything the full-screen ad on top of the SdkScreen (its network, a close button, and
// for a rewarded video the seconds it still has to play). The full-screen view takes every touch
// and the back key, which close it as its close button does.
//
// One object that survives scene loads carries it; the window draws it with the rest of the
// overlay, and a headless run has it too (a script's "dump SdkAdViews" shows it).

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "platform/sdk/ad_screen.hpp"
#include "platform/sdk/sdk_clock.hpp"

namespace engine {
class Runtime;
}

namespace sdk {

class AdViews : public engine::Component {
  public:
    // Puts the views of `screen` into `rt`'s world; both must outlive the run.
    static AdViews* attach(engine::Runtime& rt, AdScreen& screen, SdkClock& clock);

    void update() override;

  private:
    void rebuildBanners();
    void rebuildFullScreen(const std::optional<AdScreen::FullScreen>& ad);

    AdScreen* screen_ = nullptr;
    SdkClock* clock_ = nullptr;
    engine::ObjectRef canvas_;
    // Two layers, the full-screen one over the banners; their children change.
    engine::ObjectRef bannerLayer_;
    engine::ObjectRef fullScreenLayer_;
    engine::ObjectRef banners_;
    engine::ObjectRef fullScreen_;
    engine::ObjectRef countdown_;
    std::uint64_t screenChanges_ = 0;  // the screen's count of changes when last read
    std::string bannerIds_;            // the banners shown, as their ids
    int fullScreenId_ = 0;
    bool videoShown_ = false;  // the full-screen ad shown plays a video: its countdown runs
    int secondsShown_ = -1;
};

}  // namespace sdk
