#include "app/ad_closer.hpp"

#include "ads/house/in_nuestra_controller.hpp"
#include "app/tap.hpp"
#include "engine/core/game_object.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/sdk/simulated_sdks.hpp"

namespace app {
namespace {

// House pages and SDK ads are told apart by their sign; an SDK ad by its id on the screen.
constexpr std::int64_t kHouseRewarded = -2;
constexpr std::int64_t kHouseFullScreen = -1;

}  // namespace

AdCloser::AdCloser(sdk::SimulatedSdks& sdks, double closeSeconds)
    : sdks_(sdks), closeSeconds_(closeSeconds) {}

bool AdCloser::beforeFrame(engine::Runtime& rt) {
    if (cooldown_ > 0) --cooldown_;
    // The SDKs' views are drawn over the house pages: theirs is on top when both are up.
    sdk::AdScreen& screen = sdks_.screen();
    if (std::optional<sdk::AdScreen::FullScreen> ad = screen.top(sdks_.clock().now())) {
        if (!screen.simulatedUser())
            closeWhenDue(rt, ad->id, rt.world().find("btnCloseAd"), ad->secondsLeft <= 0);
        return true;
    }
    if (ads::InNuestraController* house = ads::InNuestraController::esta) {
        if (std::optional<ads::InNuestraController::CoveringPage> page = house->coveringPage()) {
            closeWhenDue(rt, house->isIncentivadoOpen() ? kHouseRewarded : kHouseFullScreen,
                         page->closeButton, page->closable);
            return true;
        }
    }
    cover_ = 0;
    closableSince_ = -1;
    return false;
}

void AdCloser::closeWhenDue(engine::Runtime& rt, std::int64_t cover, engine::GameObject* button,
                            bool closable) {
    const double now = rt.time().unscaledTime;
    if (cover != cover_) {
        cover_ = cover;
        closableSince_ = -1;
    }
    if (!closable) {
        closableSince_ = -1;
        return;
    }
    if (closableSince_ < 0) closableSince_ = now;
    if (now - closableSince_ < closeSeconds_ || cooldown_ > 0 || !button) return;
    if (tapControl(rt, *button)) cooldown_ = 10;
}

}  // namespace app
