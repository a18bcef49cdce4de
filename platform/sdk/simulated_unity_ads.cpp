/*
 * Plays an ad network whose state, guarded by one mutex, is changed both by the game's calls and
 * by tasks on a scheduler thread. A load marks its placement ready after the latency, a show uses
 * that readiness up and opens an ad on the shared screen, and closing the ad tells the listeners
 * how it ended. Listeners are called with the delivery mutex held and the state mutex free, so
 * they may load or show from a callback but must not remove a listener there.
 */
#include "platform/sdk/simulated_unity_ads.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "engine/core/log.hpp"

namespace sdk {

// Shared, because queued tasks hold a reference to it and so keep the state alive until they have
// run or been dropped.
struct SimulatedUnityAds::Impl : std::enable_shared_from_this<Impl> {
    Impl(SdkClock& clock, AdScreen& screen, const SdkSettings& settings)
        : screen(screen),
          settings(settings),
          scheduler(std::make_unique<SdkScheduler>(clock, "unity ads sdk")) {}
    ~Impl() { scheduler.reset(); }

    double now() const { return scheduler->clock().now(); }

    // Takes the mutex itself, so callers must not hold it.
    std::string consentText() const {
        std::lock_guard lock(mutex);
        return consent ? (*consent ? "true" : "false") : "unset";
    }

    // On the scheduler's thread only.
    std::string failureOf(const std::string& placement) {
        {
            std::lock_guard lock(mutex);
            // A bad game id fails the request before the fill rate is looked at. The flag starts
            // out true, so a load before initialize is not refused for its id.
            if (!gameIdValid) return "Invalid game id \"" + gameId + "\": the game id is a number";
        }
        double rate = settings.fillRate("unity");
        // Rates of 1 and above or 0 and below are settled without a draw. At 0.3, a draw of 0.25
        // fills and one of 0.4 does not.
        bool fills =
            rate >= 1 || (rate > 0 && std::uniform_real_distribution<double>(0, 1)(random) < rate);
        // An empty string means the request filled.
        return fills ? std::string() : "No fill for placement " + placement;
    }

    // On the scheduler's thread: every listener of this moment, one after another.
    template <typename Call>
    void tellListeners(const Call& call) {
        // The delivery mutex is taken before the state mutex, here and in removeListener; the
        // opposite order in one of them could deadlock.
        std::lock_guard delivering(delivery);
        std::vector<std::shared_ptr<engine::UnityAdsListener>> now;
        {
            std::lock_guard lock(mutex);
            // Calls go to a copy, so a listener added during a callback does not disturb the loop
            // and hears from the next event on.
            now = listeners;
        }
        for (const auto& l : now) call(*l);
    }
    template <typename Call>
    void tellListenersLater(Call call) {
        // Queued even with no delay, so that listeners are called on the scheduler's thread and
        // not inside the caller's own call.
        scheduler->after(0, [self = shared_from_this(), call] { self->tellListeners(call); });
    }

    void finished(const std::string& placement, bool playedToEnd) {
        {
            std::lock_guard lock(mutex);
            screenId = 0;
        }
        tellListenersLater([placement, playedToEnd](engine::UnityAdsListener& l) {
            l.placementFinished(placement, playedToEnd ? engine::UnityShowResult::Finished
                                                       : engine::UnityShowResult::Skipped);
        });
    }

    AdScreen& screen;
    const SdkSettings& settings;
    // The fixed seed makes the generator give the same sequence in each run.
    std::mt19937 random{20261225};

    std::mutex delivery;  // held while listeners are called, so removeListener waits
    mutable std::mutex mutex;
    std::optional<bool> consent;
    std::string gameId;
    bool gameIdValid = true;
    std::vector<std::shared_ptr<engine::UnityAdsListener>> listeners;
    // True from a successful load until the placement is shown.
    std::map<std::string, bool, std::less<>> ready;
    bool bannerLoaded = false;
    // 0 while no banner is shown.
    int bannerId = 0;
    int screenId = 0;
    std::unique_ptr<SdkScheduler> scheduler;  // last: its thread starts once the rest is there
};

SimulatedUnityAds::SimulatedUnityAds(SdkClock& clock, AdScreen& screen, const SdkSettings& settings)
    : impl_(std::make_shared<Impl>(clock, screen, settings)) {}

SimulatedUnityAds::~SimulatedUnityAds() {
    // The scheduler's tasks hold the Impl and the Impl owns the scheduler, so letting go of impl_
    // alone could leave the two keeping each other alive. Stopping the scheduler here breaks that
    // circle.
    impl_->scheduler.reset();
}

void SimulatedUnityAds::setConsent(bool consent) {
    engine::Log::info(std::string("unity sdk: consent=") + (consent ? "true" : "false"));
    std::lock_guard lock(impl_->mutex);
    impl_->consent = consent;
}

std::optional<bool> SimulatedUnityAds::consent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->consent;
}

void SimulatedUnityAds::initialize(const std::string& gameId, bool testMode) {
    engine::Log::info("unity sdk: initialize " + gameId + " test=" + (testMode ? "true" : "false") +
                      " consent=" + impl_->consentText());
    // all_of is true for an empty string, so emptiness is tested apart. "1234" passes, "12a" does
    // not. The cast is needed because isdigit is undefined for negative char values.
    bool valid = !gameId.empty() && std::all_of(gameId.begin(), gameId.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    {
        std::lock_guard lock(impl_->mutex);
        impl_->gameId = gameId;
        impl_->gameIdValid = valid;
    }
    // A valid id brings no callback at all; a bad one is reported here once and again by each load
    // that follows.
    if (!valid)
        impl_->scheduler->after(impl_->settings.latencySeconds, [self = impl_, gameId] {
            self->tellListeners([&gameId](engine::UnityAdsListener& l) {
                l.error("Invalid game id \"" + gameId + "\": the game id is a number");
            });
        });
}

void SimulatedUnityAds::addListener(std::shared_ptr<engine::UnityAdsListener> listener) {
    std::lock_guard lock(impl_->mutex);
    impl_->listeners.push_back(std::move(listener));
}

void SimulatedUnityAds::removeListener(const std::shared_ptr<engine::UnityAdsListener>& listener) {
    // Waits for a delivery in progress, so once this returns the listener is not called again.
    // From inside a listener callback it would wait for itself.
    std::lock_guard delivering(impl_->delivery);
    std::lock_guard lock(impl_->mutex);
    std::erase(impl_->listeners, listener);
}

void SimulatedUnityAds::load(const std::string& placementId) {
    engine::Log::info("unity sdk: load " + placementId + " consent=" + impl_->consentText());
    impl_->scheduler->after(impl_->settings.latencySeconds, [self = impl_, placementId] {
        std::string failure = self->failureOf(placementId);
        if (!failure.empty()) {
            self->tellListeners([&failure](engine::UnityAdsListener& l) { l.error(failure); });
            return;
        }
        {
            // Marked ready before the listeners hear of it, and unlocked again, so that a listener
            // can call show straight from placementReady.
            std::lock_guard lock(self->mutex);
            self->ready[placementId] = true;
        }
        self->tellListeners(
            [&placementId](engine::UnityAdsListener& l) { l.placementReady(placementId); });
    });
}

bool SimulatedUnityAds::isReady(const std::string& placementId) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->ready.find(placementId);
    return it != impl_->ready.end() && it->second;
}

void SimulatedUnityAds::show(const std::string& placementId) {
    engine::Log::info("unity sdk: show " + placementId);
    Impl& sdk = *impl_;
    int id = 0;
    {
        std::lock_guard lock(sdk.mutex);
        // A placement that was never loaded is entered here as false and so counts as not ready.
        bool ready = sdk.ready[placementId];
        if (ready) {
            // One load pays for one show; the next show needs a new load.
            sdk.ready[placementId] = false;
            AdScreen::FullScreen ad;
            ad.network = "unity";
            ad.kind = placementId == "rewardedVideo" ? "rewarded" : "interstitial";
            ad.shownAt = sdk.now();
            ad.videoSeconds = sdk.settings.videoSeconds;
            // The screen outlives the SDK, so its close callback holds only a weak reference and
            // does nothing once the Impl is gone.
            std::weak_ptr<Impl> weak = impl_;
            id = sdk.screenId = sdk.screen.open(ad, [weak, placementId](bool playedToEnd) {
                if (auto self = weak.lock()) self->finished(placementId, playedToEnd);
            });
        }
    }
    // The id is still 0 when the placement was not ready: listeners then get Failed without a
    // placementStarted before it.
    if (!id) {
        sdk.tellListenersLater([placementId](engine::UnityAdsListener& l) {
            l.placementFinished(placementId, engine::UnityShowResult::Failed);
        });
        return;
    }
    sdk.tellListenersLater(
        [placementId](engine::UnityAdsListener& l) { l.placementStarted(placementId); });
    // With 15 s videos and a close delay of 2 s, a rewarded video is closed after 17 s and an
    // interstitial after 2 s. Without a simulated user no close is queued here.
    if (sdk.screen.simulatedUser()) {
        // A rewarded video is watched to its end; an interstitial video is closed at the first
        // chance, as most players do.
        double wait = (placementId == "rewardedVideo" ? sdk.settings.videoSeconds : 0) +
                      sdk.screen.userCloseSeconds();
        sdk.scheduler->after(wait, [self = impl_, id] { self->screen.close(self->now(), id); });
    }
}

// Has no effect: showBanner gives the screen only the network and the placement.
void SimulatedUnityAds::setBannerPositionBottomCenter() {}

void SimulatedUnityAds::loadBanner(const std::string& placementId, std::function<void()> loaded,
                                   std::function<void(const std::string&)> error) {
    engine::Log::info("unity sdk: load banner " + placementId + " consent=" + impl_->consentText());
    impl_->scheduler->after(
        impl_->settings.latencySeconds, [self = impl_, placementId, loaded, error] {
            std::string failure = self->failureOf(placementId);
            if (failure.empty()) {
                {
                    // Set and unlocked before loaded() runs, since that callback may call
                    // showBanner, which takes the same mutex. The flag is shared by all banner
                    // placements and hiding does not clear it, so a hidden banner can be shown
                    // again without a new load.
                    std::lock_guard lock(self->mutex);
                    self->bannerLoaded = true;
                }
                if (loaded) loaded();
                return;
            }
            if (error) error(failure);
            // The listener hears of every error, banner ones included.
            self->tellListeners([&failure](engine::UnityAdsListener& l) { l.error(failure); });
        });
}

void SimulatedUnityAds::showBanner(const std::string& placementId) {
    std::lock_guard lock(impl_->mutex);
    // Does nothing before a banner has loaded or while one is already up, so repeated calls do not
    // stack banners.
    if (impl_->bannerLoaded && !impl_->bannerId)
        impl_->bannerId = impl_->screen.showBanner("unity", placementId);
}

void SimulatedUnityAds::hideBanner() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->bannerId) impl_->screen.hideBanner(impl_->bannerId);
    impl_->bannerId = 0;
}

}  // namespace sdk
