/*
 * Plays the analytics SDK on a single scheduler thread: the public methods log and queue work
 * there, and callbacks are raised from that thread. Initialisation completes after the latency, an
 * activation is sent as an HTTP request, and covering the game queues a pair of notices. The
 * queued tasks hold a plain pointer to Impl, which stays valid because the scheduler is joined
 * before the rest of Impl is destroyed.
 */
#include "platform/sdk/simulated_analytics.hpp"

#include <atomic>
#include <mutex>

#include "engine/core/log.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "engine/net/http_client.hpp"
#include "engine/net/url_encode.hpp"

namespace sdk {

struct SimulatedAnalytics::Impl {
    Impl(SdkClock& clock, const SdkSettings& settings, AnalyticsConfig config)
        : settings(settings), config(std::move(config)), scheduler(clock, "analytics sdk") {}

    // On the scheduler's thread: one activation to the ad server, waited for there.
    void send() {
        // Without a server no client is ever made. With app id 7 and version "1" the request is
        // for "analitica/activacion?id=7&version=1".
        if (!config.server) return;
        if (!http) http = std::make_unique<engine::HttpClient>(replies);
        engine::HttpRequest request =
            config.server->request("analitica/activacion?id=" + std::to_string(config.appId) +
                                   "&version=" + engine::urlEncode(config.version));
        http->get(std::move(request), [](engine::HttpResponse response) {
            if (response.ok() && response.status >= 200 && response.status < 300)
                engine::Log::info("analytics sdk: activation delivered");
            else
                engine::Log::warning("analytics sdk: activation not delivered: " +
                                     (response.error.empty()
                                          ? "status " + std::to_string(response.status)
                                          : response.error));
        });
        // The completion waits in `replies` until runPending() runs it on this thread. The wait
        // holds up later SDK work too, and on a virtual clock also the advance() that let this
        // task run.
        http->waitUntilIdle(std::chrono::seconds(30));
        replies.runPending();
    }

    const SdkSettings& settings;
    const AnalyticsConfig config;
    std::atomic<bool> initialized = false;
    std::mutex mutex;
    std::function<void(bool)> gameShown;  // guarded by mutex
    engine::MainThreadQueue replies;      // the HTTP client's completions, run on the SDK thread
    // Declared after `replies`, so the client is destroyed before the queue it was given.
    std::unique_ptr<engine::HttpClient> http;
    SdkScheduler scheduler;  // last: stops first
};

SimulatedAnalytics::SimulatedAnalytics(SdkClock& clock, const SdkSettings& settings,
                                       AnalyticsConfig config)
    : impl_(std::make_unique<Impl>(clock, settings, std::move(config))) {}

SimulatedAnalytics::~SimulatedAnalytics() = default;

bool SimulatedAnalytics::isInitialized() const {
    return impl_->initialized;
}

void SimulatedAnalytics::initialize(std::function<void()> initialized,
                                    std::function<void(bool)> gameShown) {
    engine::Log::info("analytics sdk: initialize");
    {
        std::lock_guard lock(impl_->mutex);
        impl_->gameShown = std::move(gameShown);
    }
    Impl* sdk = impl_.get();
    sdk->scheduler.after(sdk->settings.latencySeconds, [sdk, initialized] {
        // A failed initialisation still runs the callback; the caller learns of it from
        // isInitialized(), which stays false.
        sdk->initialized = !sdk->config.failsToInitialize;
        if (initialized) initialized();
    });
}

void SimulatedAnalytics::activateApp() {
    engine::Log::info("analytics sdk: app activation");
    Impl* sdk = impl_.get();
    sdk->scheduler.after(0, [sdk] { sdk->send(); });
}

void SimulatedAnalytics::coverGame(double seconds) {
    engine::Log::info("analytics sdk: its screen covers the game for " + std::to_string(seconds) +
                      " s");
    Impl* sdk = impl_.get();
    auto tell = [sdk](bool shown) {
        std::function<void(bool)> handler;
        {
            std::lock_guard lock(sdk->mutex);
            // Copied under the lock but called outside it, so a handler may call initialize()
            // again without deadlocking. It is looked up when the notice runs, not when it was
            // queued.
            handler = sdk->gameShown;
        }
        if (handler) handler(shown);
    };
    // Queued in this order so that even with 0 seconds the "covered" notice comes before the
    // "shown" one.
    sdk->scheduler.after(0, [tell] { tell(false); });
    sdk->scheduler.after(seconds, [tell] { tell(true); });
}

}  // namespace sdk
