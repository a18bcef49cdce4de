// The AdMob adapter on the simulated SDK: consent on every request, the hand-ons of each kind,
// the interstitial always loading, rewarded readiness and rewards, and the objects it replaces.

#include <gtest/gtest.h>

#include <optional>

#include "ads/mediation/publi_controller.hpp"
#include "engine/store/settings_store.hpp"
#include "platform/sdk/simulated_admob.hpp"
#include "tests/networks/network_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace networks_test {
namespace {

using ads::PubliController;

// These are matched as fragments of a log line, so a request with " npa=1" behind the unit id
// counts for them too.
constexpr const char* kInterLoad =
    "admob sdk: load interstitial ca-app-pub-3940256099942544/1033173712";
constexpr const char* kBannerLoad = "admob sdk: load banner ca-app-pub-3940256099942544/6300978111";
constexpr const char* kRewardedLoad =
    "admob sdk: load rewarded ca-app-pub-3940256099942544/5224354917";

// Only a stored 1 drops the extra whatever the locale; 0 and 2 both add it. The locale decides
// only while nothing is stored: es_ES then sends npa=1 and en_US does not.
TEST(AdmobRequests, EveryKindCarriesTheConsentAnswerAsTheNonPersonalisedExtra) {
    struct Case {
        std::optional<int> stored;
        const char* locale;
        bool nonPersonalised;
    } cases[] = {
        // Where consent must be asked, no answer yet counts as not answered.
        {std::nullopt, "es_ES", true},
        {std::nullopt, "en_US", false},
        {0, "es_ES", true},
        {0, "en_US", true},
        {1, "de_DE", false},
        {1, "en_US", false},
        {2, "fr_FR", true},
        {2, "en_US", true},
    };
    for (const Case& c : cases) {
        // Each row gets its own run, so the stored answer and the captured log start afresh and
        // the counts of one stay exact.
        NetworkRun run({.sdk = {.latencySeconds = 0.1}, .locale = c.locale});
        // Stored before the registry is built, because the interstitial request goes out during
        // that step and must already carry the answer.
        if (c.stored) run.rt().settings().setInt("GDPR_Aceptado", *c.stored);
        run.buildRegistry(0.5);  // the SDK initialises, then asks for an interstitial
        run.admob().mostrarBanner(0);
        run.admob().cargarIncentivado();
        const std::string extra = c.nonPersonalised ? " npa=1" : "";
        for (const char* request : {kInterLoad, kBannerLoad, kRewardedLoad}) {
            EXPECT_EQ(logged(std::string(request) + extra), 1u)
                << request << " with " << c.locale << " and " << c.stored.value_or(-1);
            // With an empty extra the check above would also match a line that ends in npa=1, so
            // this second count is what proves the extra absent.
            EXPECT_EQ(logged(std::string(request) + " npa=1"), c.nonPersonalised ? 1u : 0u);
        }
    }
}

TEST(AdmobInterstitial, OneIsAlwaysLoadingAndAShowWhileItLoadsHandsOnAndReplacesIt) {
    NetworkRun run({.sdk = {.latencySeconds = 1}, .settings = [](PubliController& c) {
                        c.ordenPorDefectoInters = {"Admob-Unity"};
                    }});
    // With a latency of 1 s the SDK is ready after about 1 s and the interstitial it then asks for
    // is due at about 2 s, so 1.2 s falls in between.
    run.buildRegistry(1.2);  // initialised; the first interstitial is still loading
    ASSERT_EQ(logged(kInterLoad), 1u);
    ASSERT_EQ(logged("HandleAdLoaded"), 0u);
    testing_support::LogCapture::clear();

    PubliController::cargarInter(0);
    EXPECT_EQ(logged("aaa InAdmobController-122:  Inter Admob no cargado cargando siguiente..."),
              1u);
    EXPECT_EQ(logged("aaa: Lanzando Inter Unity"), 1u);  // handed on
    EXPECT_EQ(logged(kInterLoad), 1u);                   // and a new one asked for
    // Long enough for both loads: the replaced one was due after about 0.8 s and the new one after
    // about 1 s. A single report therefore means the first was dropped, not that it is late.
    run.seconds(1.5);
    // Only the new one reports its load: the one it replaced is gone.
    EXPECT_EQ(logged("aaa: Inter Admob-> HandleAdLoaded event received"), 1u);
}

TEST(AdmobInterstitial, AShownOneThatIsReplacedStillReportsItsOpeningAndClosing) {
    NetworkRun run({.sdk = {.latencySeconds = 0.2, .userCloseSeconds = 3}});
    Counter opened, closed;
    opened.on(run.controller().OnInterstitialOpened);
    closed.on(run.controller().OnInterstitialClosed);
    run.buildRegistry(1);
    PubliController::cargarInter(0);
    EXPECT_EQ(logged("aaa InAdmobController-122: Mostrando inter Admob"), 1u);
    // One second is enough for the successor's 0.2 s load but short of the 3 s after which the
    // simulated user would close the ad.
    run.seconds(1);  // on screen; its successor has loaded meanwhile
    EXPECT_EQ(opened.raised, 1);
    EXPECT_EQ(closed.raised, 0);
    // The log was not cleared, so this counts the shown interstitial's load and its successor's.
    EXPECT_EQ(logged("HandleAdLoaded event received"), 2u);
    EXPECT_TRUE(run.closeAd());
    run.frames(2);
    EXPECT_EQ(closed.raised, 1);
    EXPECT_EQ(logged("aaa: Inter Admob-> HandleAdClosed event received"), 1u);
}

TEST(AdmobBanner, AFailureHandsOnThePlacementOfTheLatestRequest) {
    NetworkRun run(
        {.sdk = {.latencySeconds = 0.5, .admobFill = 0}, .settings = [](PubliController& c) {
             c.ordenPorDefectoBanners = {"Admob-Nuestra", "Admob", "Admob-Nuestra"};
         }});
    run.buildRegistry(0);
    run.load("Menu");  // placement 0 of the scene's banner request goes to AdMob
    // Asked for within the 0.5 s latency, so the request for placement 0 is still pending when
    // placement 2 becomes the latest.
    run.controller().cargarBanner(2);
    EXPECT_EQ(ads::InAdmobController::ultimoIndiceBanner, 2);
    run.seconds(1);  // both fail
    EXPECT_EQ(
        logged("aaa: Banner Admob-> HandleFailedToReceiveAd event received with message: No fill."),
        2u);
    // Both failures handed on placement 2: the first reached "Nuestra", the second the end.
    EXPECT_EQ(PubliController::indicesCascadaBanner, (std::vector<std::int32_t>{1, 0, 3}));
    // Placement 2 stands at 3 after its own request and two hand-ons, past the end of its two
    // networks. Placement 0 stays at the 1 of its request, and placement 1 was never asked for.
    EXPECT_EQ(logged("aaa: La cascada ha terminado sin poder cargar ningún banner"), 1u);
}

TEST(AdmobBanner, ShownAtTheBottomUntilTheNextSceneHidesIt) {
    NetworkRun run({.sdk = {.latencySeconds = 0.2}});
    run.buildRegistry(0);
    // "Menu" is the fixture's scene with banners, so loading it is what requests one; the test
    // makes no request itself.
    run.load("Menu");
    run.seconds(0.5);
    auto banners = run.platform().sdks().screen().banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].network, "admob");
    run.load("Play");  // hides every banner
    EXPECT_TRUE(run.platform().sdks().screen().banners().empty());
}

TEST(AdmobRewarded, ReadyOnlyWhileLoadedAndPaysOnlyForAVideoWatchedToTheEnd) {
    NetworkRun run({.sdk = {.latencySeconds = 0.2, .videoSeconds = 4, .userCloseSeconds = 1}});
    Counter loaded, rewarded;
    loaded.on(run.controller().OnIncentivadoCargado);
    rewarded.on(run.controller().DarRecompensaIncentivado);
    run.buildRegistry(0.5);
    // Building the registry loads no rewarded ad, so one must be requested here; it is not ready
    // until the 0.2 s latency has passed.
    run.admob().cargarIncentivado();
    EXPECT_FALSE(run.admob().isIncentivadoListo(0));
    run.seconds(0.5);
    EXPECT_TRUE(run.admob().isIncentivadoListo(0));
    EXPECT_EQ(loaded.raised, 1);

    // Watched to the end (the simulated user waits for it): one reward.
    run.controller().mostrarIncentivado(0);
    // Showing uses up the loaded video, which is why the second half of the test has to load
    // another.
    EXPECT_FALSE(run.admob().isIncentivadoListo(0));
    EXPECT_EQ(logged("aaa Incentivado de Admob está listo => Mostrando"), 1u);
    run.seconds(3);
    EXPECT_EQ(rewarded.raised, 0);
    // This brings the time since the show to 5.5 s, past the 4 s video; at 3 s nothing may have
    // been paid yet.
    run.seconds(2.5);
    EXPECT_EQ(rewarded.raised, 1);

    // Closed after one second: no reward.
    run.admob().cargarIncentivado();
    run.seconds(0.5);
    run.controller().mostrarIncentivado(0);
    run.seconds(1);
    EXPECT_TRUE(run.closeAd());
    // Runs past the point where the 4 s video would have ended, so a reward paid late despite the
    // early close would be caught.
    run.seconds(5);
    EXPECT_EQ(rewarded.raised, 1);
    EXPECT_EQ(loaded.raised, 2);
}

TEST(AdmobRewarded, NotLoadedItStartsALoadAndHandsOn) {
    NetworkRun run(
        {.sdk = {.latencySeconds = 0.2, .admobFill = 0},
         .settings = [](PubliController& c) { c.ordenPorDefectoIncentivados = {"Admob-Unity"}; }});
    run.buildRegistry(0.5);
    run.controller().mostrarIncentivado(0);
    EXPECT_EQ(logged("aaa Incentivado de Admob NO está listo"), 1u);
    // The show itself asked for this load, as nothing before it requests a rewarded ad.
    EXPECT_EQ(logged(kRewardedLoad), 1u);
    // Handed on at once, without waiting for the load just started, which fails only later.
    EXPECT_EQ(logged("aaa: Lanzando Incentivado Unity"), 1u);
    run.seconds(0.5);
    EXPECT_EQ(logged("HandleRewardedAdFailedToLoad event received with message: No fill."), 1u);
    EXPECT_FALSE(run.admob().isIncentivadoListo(0));
}

// A unit id is "ca-app-pub-", 16 digits, a slash and 10 digits, with nothing after them: the rows
// miss each length by one digit or break a single character, down to a trailing space.
TEST(AdmobUnitIds, OnlyTheNetworksFormIsAccepted) {
    struct Case {
        const char* id;
        bool valid;
    } cases[] = {
        {"ca-app-pub-3940256099942544/6300978111", true},
        {"ca-app-pub-3940256099942544~3347511713", false},  // an app id, not a unit
        {"ca-app-pub-394025609994254/6300978111", false},   // 15 digits
        {"ca-app-pub-3940256099942544/630097811", false},   // 9 digits
        {"ca-app-pub-39402560999425440/6300978111", false},
        {"ca-app-pub-394025609994254x/6300978111", false},
        {"ca-app-pub-3940256099942544/6300978111 ", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sdk::SimulatedAdmob::validUnitId(c.id), c.valid) << c.id;

    NetworkRun run({.sdk = {.latencySeconds = 0.1}});
    // A hyphen in place of the slash makes the id invalid. It is set before "Menu" requests its
    // banner, and the refusal must arrive as an ordinary failure event.
    run.admob().AdmobBanner = "ca-app-pub-3940256099942544-6300978111";
    run.buildRegistry(0);
    run.load("Menu");
    run.seconds(0.3);
    EXPECT_EQ(logged("HandleFailedToReceiveAd event received with message: Invalid request"), 1u);
}

}  // namespace
}  // namespace networks_test
