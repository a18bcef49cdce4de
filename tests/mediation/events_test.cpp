// Rewarded-ad loading and the four ad events on one thread; reports from another thread.

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "tests/mediation/mediation_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace mediation_test {
namespace {

using ads::AdEvent;
using ads::IncentivadoEventArgs;
using ads::InterstitialEventArgs;
using ads::PubliController;
using Lines = std::vector<std::string>;
using RewardHandler = AdEvent<IncentivadoEventArgs>::Handler;
using InterHandler = AdEvent<InterstitialEventArgs>::Handler;

// A subscriber as screens write them: members of a receiving object.
struct Screen {
    // Reads the key from the field `Red`, while `cargado` goes through `getRed()`, so the expected
    // lines cover both ways of reading it.
    void premio(PubliController* sender, const IncentivadoEventArgs& args) {
        calls->push_back(name + " premio " + args.Red);
        lastSender = sender;
    }
    void cargado(PubliController*, const IncentivadoEventArgs& args) {
        calls->push_back(name + " cargado " + args.getRed());
    }
    void abierto(PubliController*, const InterstitialEventArgs& args) {
        calls->push_back(name + " abierto " + args.Red);
        // Thrown only after the call is recorded, so a failing screen still leaves its line in
        // `calls` and a test can tell "called and threw" from "never called".
        if (fail) throw std::runtime_error("screen gone");
    }
    void cerrado(PubliController*, const InterstitialEventArgs& args) {
        calls->push_back(name + " cerrado " + args.Red);
    }
    std::string name;
    // Both screens of the fixture point at the same list, which makes the order of calls across
    // different subscribers visible.
    Lines* calls;
    bool fail = false;
    PubliController* lastSender = nullptr;
};

// A screen component that keeps its subscription when its scene goes.
struct CoinScreen : engine::Component {
    void premio(PubliController*, const IncentivadoEventArgs&) { ++*count; }
    // Points at a counter owned by the test, since the count is still read after the component
    // itself is gone.
    int* count = nullptr;
};

class Events : public ::testing::Test {
  protected:
    // The order of the keys fixes the adapter indices: Admob is 0 and Unity is 1, which the
    // loading test relies on when it makes `adapter(0)` fail.
    Events() : run({nullptr, {"Admob", "Unity"}}) {}
    PubliController& pc() { return run.controller(); }
    MediationRun run;
    Lines calls;
    Screen a{"a", &calls}, b{"b", &calls};
};

TEST_F(Events, WithoutSubscribersEachReportOnlyLogs) {
    // Drops whatever the setup logged. Each `takeLog()` also empties the log, so every comparison
    // below sees only the lines of the one report before it.
    takeLog();
    pc().IncentivadoCargado("Admob");
    EXPECT_EQ(takeLog(), Lines{"aaa PubliController-98: Incentivado Cargado: Admob"});
    pc().RecompensaIncentivado("Nuestra");
    EXPECT_EQ(takeLog(), Lines{"aaa PubliController-88: Dar recompensa: Nuestra"});
    pc().InterstitialOpened("Unity");
    EXPECT_EQ(takeLog(), Lines{"aaa PubliController-94: Interstitial Abierto: Unity"});
    pc().InterstitialCerrado("Unity");
    // Closing is the one report of the four that writes no line of its own.
    EXPECT_EQ(takeLog(), Lines{});
}

TEST_F(Events, HandlersRunInSubscriptionOrderWithTheLiveControllerAndTheReportingKey) {
    // `b` goes first on purpose: the expected order can then come only from the order of
    // subscription, not from the names or the order of the fixture's members.
    pc().DarRecompensaIncentivado.subscribe(RewardHandler::of<&Screen::premio>(&b));
    pc().DarRecompensaIncentivado.subscribe(RewardHandler::of<&Screen::premio>(&a));
    pc().OnIncentivadoCargado.subscribe(RewardHandler::of<&Screen::cargado>(&a));
    pc().OnInterstitialOpened.subscribe(InterHandler::of<&Screen::abierto>(&a));
    pc().OnInterstitialClosed.subscribe(InterHandler::of<&Screen::cerrado>(&b));
    pc().RecompensaIncentivado("Nuestra");
    pc().IncentivadoCargado("Admob");
    pc().InterstitialOpened("Unity");
    // Closed under another key than the one just opened, which shows that the key handed on is
    // that of the report itself and not one remembered from earlier.
    pc().InterstitialCerrado("Admob");
    EXPECT_EQ(calls, (Lines{"b premio Nuestra", "a premio Nuestra", "a cargado Admob",
                            "a abierto Unity", "b cerrado Admob"}));
    EXPECT_EQ(a.lastSender, PubliController::publiController);
    EXPECT_EQ(IncentivadoEventArgs().Red, "Unknown");
    EXPECT_EQ(InterstitialEventArgs().getRed(), "Unknown");
}

TEST_F(Events, DuplicatesAreCalledAsOftenAndUnsubscribeRemovesTheLatestEqualOne) {
    auto& event = pc().DarRecompensaIncentivado;
    RewardHandler first = RewardHandler::of<&Screen::premio>(&a);
    // Equal to `first` (same object, same operation) but telling its calls apart.
    RewardHandler latest{&a, first.operation, [&](PubliController*, const IncentivadoEventArgs&) {
                             calls.push_back("latest");
                         }};
    event.subscribe(first);
    event.subscribe(RewardHandler::of<&Screen::premio>(&b));
    event.subscribe(latest);
    // Same object but another operation: a match on the object alone must not be enough to remove
    // a handler.
    event.unsubscribe(RewardHandler::of<&Screen::cargado>(&a));  // not there: no change
    pc().RecompensaIncentivado("Admob");
    EXPECT_EQ(calls, (Lines{"a premio Admob", "b premio Admob", "latest"}));

    calls.clear();
    // The list is `first`, `b`, `latest`. Asking for `first` takes out `latest`, the equal entry
    // nearest the end; removing the earliest one instead would leave "b premio", "latest".
    event.unsubscribe(first);
    pc().RecompensaIncentivado("Admob");
    EXPECT_EQ(calls, (Lines{"a premio Admob", "b premio Admob"}));

    calls.clear();
    event.unsubscribe(first);
    // The call before this one removed the last entry equal to `first`, so this one finds nothing
    // and must leave `b` in place.
    event.unsubscribe(first);
    pc().RecompensaIncentivado("Admob");
    EXPECT_EQ(calls, (Lines{"b premio Admob"}));
}

TEST_F(Events, AFailingRewardHandlerStopsTheRaiseAndTheRewardLine) {
    // Built by hand as object, operation and callable; `&a` stands in for the operation as well,
    // since this handler is never compared with another one.
    pc().DarRecompensaIncentivado.subscribe(
        {&a, &a, [](PubliController*, const IncentivadoEventArgs&) {
             throw std::runtime_error("coins file locked");
         }});
    pc().DarRecompensaIncentivado.subscribe(RewardHandler::of<&Screen::premio>(&b));
    takeLog();
    // The exception reaches the caller. `b`, second in the list, is not called, and the reward
    // line is missing because it is written only after all handlers have returned.
    EXPECT_THROW(pc().RecompensaIncentivado("Admob"), std::runtime_error);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(testing_support::LogCapture::contains("Dar recompensa"));
}

TEST_F(Events, AFailingInterstitialHandlerIsSwallowed) {
    a.fail = true;
    pc().OnInterstitialOpened.subscribe(InterHandler::of<&Screen::abierto>(&a));
    // `b` would not throw, yet it is missing from `calls` below: the exception ends the whole
    // raise, and only then is it swallowed.
    pc().OnInterstitialOpened.subscribe(InterHandler::of<&Screen::abierto>(&b));
    takeLog();
    EXPECT_NO_THROW(pc().InterstitialOpened("Nuestra"));
    EXPECT_EQ(calls, Lines{"a abierto Nuestra"});
    EXPECT_EQ(takeLog(), Lines{"aaa PubliController-94: Interstitial Abierto: Nuestra"});
}

TEST_F(Events, AComponentGoneWithoutUnsubscribingIsNoLongerCalled) {
    int count = 0;
    engine::GameObject* coins = run.rt().world().createObject("Coins");
    auto* screen = coins->addComponent<CoinScreen>();
    screen->count = &count;
    pc().DarRecompensaIncentivado.subscribe(RewardHandler::of<&CoinScreen::premio>(screen));
    pc().RecompensaIncentivado("Admob");
    EXPECT_EQ(count, 1);

    run.load("Main");  // the screen's scene goes
    pc().RecompensaIncentivado("Admob");
    EXPECT_EQ(count, 1);
    // The dead handler is skipped when the event is raised, not taken out, so the list still holds
    // its one entry.
    EXPECT_EQ(pc().DarRecompensaIncentivado.handlers()->size(), 1u);
    EXPECT_TRUE(
        testing_support::LogCapture::contains("aaa PubliController-88: Dar recompensa: Admob"));
}

TEST_F(Events, AReportFromAnotherThreadIsHandledOnTheMainThread) {
    // A default id belongs to no thread, so the comparison at the end cannot pass unless the
    // handler has run.
    std::thread::id handledOn;
    pc().DarRecompensaIncentivado.subscribe(
        {&a, &a, [&](PubliController*, const IncentivadoEventArgs& args) {
             handledOn = std::this_thread::get_id();
             calls.push_back(args.Red);
         }});
    std::thread sdk([&] { pc().RecompensaIncentivado("Unity"); });
    // Joined before looking: the report has returned by now, so an empty `calls` means the work
    // was put off, not that the thread was slow. It also keeps the two threads from touching
    // `calls` at once.
    sdk.join();
    EXPECT_TRUE(calls.empty());  // not on the reporting thread
    // The step runs what the other thread posted, here on the thread of the test.
    run.step();
    EXPECT_EQ(calls, Lines{"Unity"});
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    EXPECT_TRUE(
        testing_support::LogCapture::contains("aaa PubliController-88: Dar recompensa: Unity"));
}

// Before the registry the load waits for it (asked twice, it loads once); then every adapter is
// asked and each one that cannot is logged.
TEST_F(Events, LoadingRewardedAdsAsksEveryAdapterAndLogsEachOneThatCannot) {
    takeLog();
    pc().cargarIncentivado();
    pc().cargarIncentivado();
    // The second request logs its own line but not the notice again, because a load is already
    // waiting.
    EXPECT_EQ(takeLog(),
              (Lines{"aaa PubliController-82: cargarIncentivado() ",
                     "PubliController: the rewarded ads load once the adapter registry is built",
                     "aaa PubliController-82: cargarIncentivado() "}));
    EXPECT_TRUE(run.journal().empty());

    pc().inicializarControladoresRedes();
    // Both adapters are initialised before the waiting load reaches the first of them.
    EXPECT_EQ(run.journal(), (Lines{"Admob inicializar", "Unity inicializar",
                                    "Admob cargarIncentivado", "Unity cargarIncentivado"}));
    run.journal().clear();
    run.adapter(0)->failCargar = true;
    takeLog();
    pc().cargarIncentivado();
    // The refusing adapter comes first in the order, so Unity's entry shows that the walk goes on
    // past a failure.
    EXPECT_EQ(run.journal(), (Lines{"Admob cargarIncentivado", "Unity cargarIncentivado"}));
    EXPECT_EQ(testing_support::LogCapture::count("load refused con la red num 0"), 1u);
}

}  // namespace
}  // namespace mediation_test
