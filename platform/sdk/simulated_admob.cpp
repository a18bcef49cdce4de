/*
 * Plays the part of an ad SDK: loads take a set latency, ads appear on the AdScreen, and ad events
 * reach the game on the scheduler's thread. The game holds an AdHandle, which forwards to an
 * AdState shared with the scheduled work, so the state outlives the handle until the last task is
 * done with it. load() leads to finishLoad(), show() opens the ad and schedules its reward and
 * simulated close, and ad events go out through raise(). Locks are taken in the order delivery_,
 * mutex_, then the AdScreen's own.
 */
#include "platform/sdk/simulated_admob.hpp"

#include <cctype>
#include <mutex>

#include "engine/core/log.hpp"

namespace sdk {

struct SimulatedAdmob::Impl {
    Impl(SdkClock& clock, AdScreen& screen, const SdkSettings& settings)
        : screen(screen), settings(settings), scheduler(clock, "admob sdk") {}

    // On the scheduler's thread only.
    bool fills() {
        // At 1 and above or at 0 no number is drawn, so the sequence moves only for rates in
        // between; at 0.5 a draw of 0.3 fills and one of 0.7 does not.
        double rate = settings.fillRate("admob");
        return rate >= 1 ||
               (rate > 0 && std::uniform_real_distribution<double>(0, 1)(random) < rate);
    }

    AdScreen& screen;
    const SdkSettings& settings;
    std::mt19937 random{20261224};
    SdkScheduler scheduler;  // last: stops before the rest goes
};

namespace {

// One ad object's state, shared by the handle the game holds and the work the SDK has scheduled
// for it.
class AdState : public std::enable_shared_from_this<AdState> {
  public:
    AdState(SimulatedAdmob::Impl& sdk, std::string kind, std::string unit)
        : sdk_(sdk), kind_(std::move(kind)), unit_(std::move(unit)) {}

    void setEvents(engine::AdmobEvents events) {
        std::lock_guard lock(mutex_);
        events_ = std::move(events);
    }

    void load(const engine::AdmobRequest& request) {
        std::string line = "admob sdk: load " + kind_ + " " + unit_;
        if (request.extra) line += " " + request.extra->first + "=" + request.extra->second;
        engine::Log::info(line);
        std::uint64_t attempt;
        {
            std::lock_guard lock(mutex_);
            if (destroyed_) return;
            loaded_ = false;
            // A new load outdates the one before: after two quick calls attempt_ is 2, so the task
            // holding 1 returns without an event and only the second reports.
            attempt = ++attempt_;
        }
        sdk_.scheduler.after(sdk_.settings.latencySeconds,
                             [self = shared_from_this(), attempt] { self->finishLoad(attempt); });
    }

    bool isLoaded() const {
        std::lock_guard lock(mutex_);
        return loaded_;
    }

    void show() {
        const bool rewarded = kind_ == "rewarded";
        if (kind_ == "banner") return;  // a banner shows itself once loaded
        engine::Log::info("admob sdk: show " + kind_ + " " + unit_);
        int id = 0;
        {
            std::lock_guard lock(mutex_);
            if (destroyed_) return;
            if (!loaded_) {
                // An interstitial that is not ready is only logged; a rewarded ad goes on with id
                // 0 and raises failedToShow.
                if (!rewarded) {
                    engine::Log::warning("admob sdk: the interstitial is not ready; nothing shown");
                    return;
                }
            } else {
                loaded_ = false;
                AdScreen::FullScreen ad;
                ad.network = "admob";
                ad.kind = kind_;
                ad.shownAt = sdk_.scheduler.clock().now();
                ad.videoSeconds = rewarded ? sdk_.settings.videoSeconds : 0;
                // Opened with mutex_ held, so a close on another thread waits in userClosed()
                // until screenId_ is set, and its 0 cannot be overwritten. The weak pointer keeps
                // the screen from holding the ad's state alive.
                id = screenId_ = sdk_.screen.open(ad, [weak = weak_from_this()](bool) {
                    if (auto self = weak.lock()) self->userClosed();
                });
            }
        }
        if (!id) {
            raiseLater([](const engine::AdmobEvents& e) {
                if (e.failedToShow) e.failedToShow("The ad is not ready.");
            });
            return;
        }
        raiseLater([](const engine::AdmobEvents& e) {
            if (e.opening) e.opening();
        });
        double video = rewarded ? sdk_.settings.videoSeconds : 0;
        // With a 5 s video and a 2 s user delay the reward comes 5 s after show() and the
        // simulated close at 7 s; an interstitial closes at 2 s.
        if (rewarded)
            sdk_.scheduler.after(video, [self = shared_from_this(), id] { self->videoEnded(id); });
        if (sdk_.screen.simulatedUser())
            sdk_.scheduler.after(video + sdk_.screen.userCloseSeconds(),
                                 [self = shared_from_this(), id] { self->closeByUser(id); });
    }

    // Waits for a handler that is running, so none runs once this returns; for the same reason a
    // handler must not destroy its own ad. AdScreen::remove() does not call the close handler, so
    // no closed event follows.
    void destroy() {
        std::lock_guard delivering(delivery_);
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        destroyed_ = true;
        if (bannerId_) sdk_.screen.hideBanner(bannerId_);
        if (screenId_) sdk_.screen.remove(screenId_);
        bannerId_ = screenId_ = 0;
    }

  private:
    void finishLoad(std::uint64_t attempt) {
        std::string failure;
        {
            std::lock_guard lock(mutex_);
            if (destroyed_ || attempt != attempt_) return;
            if (!SimulatedAdmob::validUnitId(unit_))
                failure = "Invalid request: the ad unit id \"" + unit_ + "\" is malformed.";
            else if (!sdk_.fills())
                failure = "No fill.";
            loaded_ = failure.empty();
            // A banner that loads again keeps the one already up instead of stacking a second.
            if (loaded_ && kind_ == "banner" && !bannerId_)
                bannerId_ = sdk_.screen.showBanner("admob", unit_);
        }
        // raise() takes delivery_ before mutex_, so it is called only after the block above has
        // let mutex_ go.
        if (failure.empty())
            raise([](const engine::AdmobEvents& e) {
                if (e.loaded) e.loaded();
            });
        else
            raise([&failure](const engine::AdmobEvents& e) {
                if (e.failedToLoad) e.failedToLoad(failure);
            });
    }

    // Closing sets screenId_ to 0, so an ad closed 3 s into a 5 s video no longer matches `id` and
    // earns nothing.
    void videoEnded(int id) {
        {
            std::lock_guard lock(mutex_);
            if (screenId_ != id) return;  // closed before the end
        }
        raise([](const engine::AdmobEvents& e) {
            if (e.userEarnedReward) e.userEarnedReward();
        });
    }

    void closeByUser(int id) { sdk_.screen.close(sdk_.scheduler.clock().now(), id); }

    // The user closed it: from whatever thread did; the event goes out on the SDK's own.
    void userClosed() {
        {
            std::lock_guard lock(mutex_);
            screenId_ = 0;
        }
        raiseLater([](const engine::AdmobEvents& e) {
            if (e.closed) e.closed();
        });
    }

    template <typename Call>
    void raiseLater(Call call) {
        sdk_.scheduler.after(0, [self = shared_from_this(), call] { self->raise(call); });
    }

    // On the scheduler's thread: calls the handler set now, unless the ad has been destroyed.
    template <typename Call>
    void raise(const Call& call) {
        std::lock_guard delivering(delivery_);
        engine::AdmobEvents events;
        {
            std::lock_guard lock(mutex_);
            if (destroyed_) return;
            // The copy lets the handler run without mutex_, so it may call load(), show() or
            // setEvents() on the same ad.
            events = events_;
        }
        call(events);
    }

    // A plain reference: an ad must go before the SDK that made it.
    SimulatedAdmob::Impl& sdk_;
    const std::string kind_;
    const std::string unit_;
    std::mutex delivery_;  // held while a handler runs, so destroy() waits for it
    mutable std::mutex mutex_;
    engine::AdmobEvents events_;
    bool loaded_ = false;
    bool destroyed_ = false;
    std::uint64_t attempt_ = 0;
    int bannerId_ = 0;
    int screenId_ = 0;
};

class AdHandle : public engine::AdmobAd {
  public:
    explicit AdHandle(std::shared_ptr<AdState> state) : state_(std::move(state)) {}
    // Covers a game that drops the ad without calling destroy(); a second destroy() changes
    // nothing.
    ~AdHandle() override { state_->destroy(); }
    void setEvents(engine::AdmobEvents events) override { state_->setEvents(std::move(events)); }
    void load(const engine::AdmobRequest& request) override { state_->load(request); }
    bool isLoaded() const override { return state_->isLoaded(); }
    void show() override { state_->show(); }
    void destroy() override { state_->destroy(); }

  private:
    std::shared_ptr<AdState> state_;
};

bool digits(const std::string& s, std::size_t from, std::size_t count) {
    if (s.size() < from + count) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

}  // namespace

SimulatedAdmob::SimulatedAdmob(SdkClock& clock, AdScreen& screen, const SdkSettings& settings)
    : impl_(std::make_unique<Impl>(clock, screen, settings)) {}

SimulatedAdmob::~SimulatedAdmob() = default;

// Wants "ca-app-pub-", 16 digits, a slash and 10 digits, 38 characters in all. The length is
// tested first, so index 27, where the slash belongs, exists.
bool SimulatedAdmob::validUnitId(const std::string& id) {
    const std::string prefix = "ca-app-pub-";
    return id.size() == prefix.size() + 16 + 1 + 10 && id.compare(0, prefix.size(), prefix) == 0 &&
           digits(id, prefix.size(), 16) && id[prefix.size() + 16] == '/' &&
           digits(id, prefix.size() + 17, 10);
}

// `done` runs on the scheduler's thread, and is dropped if the SDK goes before the latency is
// over.
void SimulatedAdmob::initialize(std::function<void()> done) {
    engine::Log::info("admob sdk: initialize");
    impl_->scheduler.after(impl_->settings.latencySeconds, [done = std::move(done)] {
        if (done) done();
    });
}

// `kind` picks the behaviour: AdState tests for "banner" and "rewarded" and treats the rest as an
// interstitial.
std::unique_ptr<engine::AdmobAd> SimulatedAdmob::create(const char* kind,
                                                        const std::string& unitId) {
    return std::make_unique<AdHandle>(std::make_shared<AdState>(*impl_, kind, unitId));
}

std::unique_ptr<engine::AdmobAd> SimulatedAdmob::createInterstitial(const std::string& unitId) {
    return create("interstitial", unitId);
}
std::unique_ptr<engine::AdmobAd> SimulatedAdmob::createBanner(const std::string& unitId) {
    return create("banner", unitId);
}
std::unique_ptr<engine::AdmobAd> SimulatedAdmob::createRewarded(const std::string& unitId) {
    return create("rewarded", unitId);
}

}  // namespace sdk
