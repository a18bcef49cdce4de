#pragma once
// The AdMob SDK as the game uses it: initialise, then banner, interstitial and rewarded ad
// objects, one per ad unit and request. On a phone this is the ad network's own SDK behind a JNI
// bridge; here platform/sdk simulates it. Either way every event arrives on a thread of the
// SDK's own, never on the caller's and never inside the call that caused it, so an owner that
// touches game state moves the work to the main thread first (engine::MainThreadGate).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine {

// An ad request. The only extra the game ever adds is the consent one ("npa" = "1").
struct AdmobRequest {
    std::optional<std::pair<std::string, std::string>> extra;
};

// What an ad object reports. A banner and an interstitial raise the first five; a rewarded ad
// raises all but leaving the app, and failed-to-show and the reward as well.
struct AdmobEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
    std::function<void(const std::string& message)> failedToShow;
    std::function<void()> userEarnedReward;
};

// One ad object. Events go to the handlers set when they are raised; destroying the object (or
// destroy()) takes it off the screen, and no event of it is raised after that returns.
class AdmobAd {
  public:
    virtual ~AdmobAd() = default;
    virtual void setEvents(AdmobEvents events) = 0;
    virtual void load(const AdmobRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // A banner shows itself once loaded; an interstitial or a rewarded ad shows when asked, and
    // stays on screen until the user closes it.
    virtual void show() = 0;
    virtual void destroy() = 0;
};

class AdmobSdk {
  public:
    virtual ~AdmobSdk() = default;
    // `done` runs once initialisation is complete (on an SDK thread).
    virtual void initialize(std::function<void()> done) = 0;
    virtual std::unique_ptr<AdmobAd> createInterstitial(const std::string& unitId) = 0;
    // The standard 320 x 50 banner, at the bottom centre of the screen.
    virtual std::unique_ptr<AdmobAd> createBanner(const std::string& unitId) = 0;
    virtual std::unique_ptr<AdmobAd> createRewarded(const std::string& unitId) = 0;
};

}  // namespace engine
