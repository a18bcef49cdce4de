#pragma once
// A player's hand on what covers the game: the simulated SDKs' full-screen ads and the house
// network's full-screen pages (an interstitial, an address page, the rewarded page once its lock
// has opened). Each one is closed with its own close button `closeSeconds` after it may be
// closed, as a player who looks at an ad for a moment does. The SDKs' own simulated user closes
// their ads in a headless run (sdk::AdScreen); this then only waits for them.
//
//   app::AdCloser closer(sdks, settings.userCloseSeconds);
//   for (;;) { bool covered = closer.beforeFrame(rt); ...; clock.frames(rt); }
//
// Headless it is the simulated user of the house pages; the autopilot uses it in every run so it
// never taps under an ad.

#include <cstdint>

#include "engine/core/ref.hpp"

namespace engine {
class Runtime;
}
namespace sdk {
class SimulatedSdks;
}

namespace app {

class AdCloser {
  public:
    AdCloser(sdk::SimulatedSdks& sdks, double closeSeconds);

    // Before every frame: closes what is due, and answers whether something covers the game (the
    // caller then taps nothing under it).
    bool beforeFrame(engine::Runtime& rt);

  private:
    // Taps `button` once what it closes has been closable for closeSeconds; `cover` tells one
    // ad on screen from the next.
    void closeWhenDue(engine::Runtime& rt, std::int64_t cover, engine::GameObject* button,
                      bool closable);

    sdk::SimulatedSdks& sdks_;
    double closeSeconds_;
    std::int64_t cover_ = 0;     // what was on top at the last frame
    double closableSince_ = -1;  // unscaled run time it could first be closed; -1: not yet
    int cooldown_ = 0;           // frames to let a tap take effect
};

}  // namespace app
