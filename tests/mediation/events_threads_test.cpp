// Ad events reported from several threads while others subscribe and unsubscribe: built and run
// under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ads/mediation/publi_controller.hpp"
#include "tests/mediation/mediation_fixture.hpp"

// libstdc++ 12's atomic<shared_ptr> guards its pointer with a lock bit that load() releases with
// relaxed order, which ThreadSanitizer reports as a race inside the library (harmless on the
// platforms we build for). Only that library code is excused; everything of ours is checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:std::_Sp_atomic\n";
}

namespace mediation_test {
namespace {

using ads::AdEvent;
using ads::IncentivadoEventArgs;
using ads::InterstitialEventArgs;
using ads::PubliController;

constexpr int kReporters = 4;
constexpr int kReports = 200;
constexpr int kChurners = 3;
constexpr int kChurns = 200;

struct Counter {
    std::atomic<int> calls{0};
    std::atomic<int> offMainThread{0};
    std::thread::id main = std::this_thread::get_id();
    template <typename Args>
    void count(PubliController*, const Args&) {
        ++calls;
        if (std::this_thread::get_id() != main) ++offMainThread;
    }
};

TEST(EventThreads, ReportsFromSdkThreadsReachEverySubscriberOnceOnTheMainThread) {
    MediationRun run({nullptr, {"Admob"}});
    PubliController& pc = run.controller();
    pc.inicializarControladoresRedes();

    Counter loaded, reward, opened, closed;
    pc.OnIncentivadoCargado.subscribe(
        AdEvent<IncentivadoEventArgs>::Handler::of<&Counter::count<IncentivadoEventArgs>>(&loaded));
    pc.DarRecompensaIncentivado.subscribe(
        AdEvent<IncentivadoEventArgs>::Handler::of<&Counter::count<IncentivadoEventArgs>>(&reward));
    pc.OnInterstitialOpened.subscribe(
        AdEvent<InterstitialEventArgs>::Handler::of<&Counter::count<InterstitialEventArgs>>(
            &opened));
    pc.OnInterstitialClosed.subscribe(
        AdEvent<InterstitialEventArgs>::Handler::of<&Counter::count<InterstitialEventArgs>>(
            &closed));

    std::atomic<int> running{kReporters + kChurners};
    std::vector<std::thread> threads;
    for (int t = 0; t < kReporters; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kReports; ++i) {
                pc.IncentivadoCargado("Admob");
                pc.RecompensaIncentivado("Admob");
                pc.InterstitialOpened("Unity");
                pc.InterstitialCerrado("Unity");
                PubliController::cargarSiguienteInter(0);
            }
            --running;
        });
    // Screens coming and going: each subscribes its own handler and takes it away again.
    std::vector<Counter> churners(kChurners);
    for (int t = 0; t < kChurners; ++t)
        threads.emplace_back([&, t] {
            auto h =
                AdEvent<IncentivadoEventArgs>::Handler::of<&Counter::count<IncentivadoEventArgs>>(
                    &churners[t]);
            auto hi =
                AdEvent<InterstitialEventArgs>::Handler::of<&Counter::count<InterstitialEventArgs>>(
                    &churners[t]);
            for (int i = 0; i < kChurns; ++i) {
                pc.DarRecompensaIncentivado.subscribe(h);
                pc.OnInterstitialClosed.subscribe(hi);
                pc.OnInterstitialClosed.unsubscribe(hi);
                pc.DarRecompensaIncentivado.unsubscribe(h);
            }
            --running;
        });
    while (running > 0) run.step();
    for (std::thread& t : threads) t.join();
    run.step();  // what was posted last

    for (Counter* c : {&loaded, &reward, &opened, &closed}) {
        EXPECT_EQ(c->calls, kReporters * kReports);
        EXPECT_EQ(c->offMainThread, 0);
    }
    for (const Counter& c : churners) EXPECT_EQ(c.offMainThread, 0);
    EXPECT_EQ(pc.DarRecompensaIncentivado.handlers()->size(), 1u);
    EXPECT_EQ(pc.OnInterstitialClosed.handlers()->size(), 1u);
    // Every step of the interstitial waterfall ran on the main thread, one after another.
    EXPECT_EQ(PubliController::indicesCascadaInter[0], kReporters * kReports);
}

TEST(EventThreads, TheListItselfStaysWholeUnderConcurrentChangesAndRaises) {
    AdEvent<IncentivadoEventArgs> event;
    Counter permanent;
    event.subscribe(
        AdEvent<IncentivadoEventArgs>::Handler::of<&Counter::count<IncentivadoEventArgs>>(
            &permanent));
    std::vector<Counter> others(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            auto h =
                AdEvent<IncentivadoEventArgs>::Handler::of<&Counter::count<IncentivadoEventArgs>>(
                    &others[t]);
            for (int i = 0; i < kChurns; ++i) {
                event.subscribe(h);
                event.subscribe(h);
                event.unsubscribe(h);
                event.raise(nullptr, IncentivadoEventArgs());
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(permanent.calls, 4 * kChurns);
    // Each thread leaves exactly one of its two subscriptions per round.
    EXPECT_EQ(event.handlers()->size(), 1u + 4 * kChurns);
}

}  // namespace
}  // namespace mediation_test
