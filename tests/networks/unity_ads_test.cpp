// The Unity Ads adapter on the simulated SDK: the interstitial's reports, rewarded results, the
// listener's error handing on the latest banner, readiness, and consent before initialising.

#include <gtest/gtest.h>

#include "ads/mediation/publi_controller.hpp"
#include "engine/store/settings_store.hpp"
#include "tests/networks/network_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace networks_test {
namespace {

using ads::PubliController;

// Interstitials and rewarded ads go to Unity first.
void unityFirst(PubliController& c) {
    c.ordenPorDefectoInters = {"Unity-Admob"};
    c.ordenPorDefectoIncentivados = {"Unity-Admob"};
}

TEST(UnityInterstitial, AShownOneReportsOpenedTwiceAndClosedOnce) {
    NetworkRun run({.sdk = {.latencySeconds = 0.2, .userCloseSeconds = 1}, .settings = unityFirst});
    Counter opened, closed;
    opened.on(run.controller().OnInterstitialOpened);
    closed.on(run.controller().OnInterstitialClosed);
    run.buildRegistry(0.5);  // "video" loaded
    PubliController::cargarInter(0);
    EXPECT_EQ(logged("aaa:  UnityAds MostrarInterstitial"), 1u);
    EXPECT_EQ(opened.raised, 1);  // before the show
    run.frames(2);
    EXPECT_EQ(opened.raised, 2);  // and when it starts
    run.seconds(1.5);             // the simulated user closes it
    EXPECT_EQ(closed.raised, 1);
    EXPECT_EQ(opened.raised, 2);
    EXPECT_EQ(logged("unity sdk: load video"), 2u);  // loaded again right after the show
}

TEST(UnityInterstitial, NotReadyItHandsOn) {
    NetworkRun run({.sdk = {.latencySeconds = 0.2, .unityFill = 0}, .settings = unityFirst});
    run.buildRegistry(0.5);
    PubliController::cargarInter(0);
    EXPECT_EQ(logged("aaa: Lanzando Inter Admob"), 1u);
}

TEST(UnityRewarded, OnlyAVideoThatFinishesPays) {
    NetworkRun run({.sdk = {.latencySeconds = 0.2, .videoSeconds = 3, .userCloseSeconds = 0.5},
                    .settings = unityFirst});
    Counter rewarded, closed;
    rewarded.on(run.controller().DarRecompensaIncentivado);
    closed.on(run.controller().OnInterstitialClosed);
    run.buildRegistry(0.5);
    auto watch = [&](bool toTheEnd) {
        run.controller().cargarIncentivado();
        run.seconds(0.5);
        ASSERT_TRUE(run.unity().isIncentivadoListo(0));
        run.controller().mostrarIncentivado(0);
        EXPECT_FALSE(run.unity().isIncentivadoListo(0));
        if (toTheEnd) {
            run.seconds(4);
        } else {
            run.seconds(1);
            EXPECT_TRUE(run.closeAd());
            run.frames(2);
        }
    };
    watch(true);
    EXPECT_EQ(rewarded.raised, 1);
    watch(false);
    EXPECT_EQ(rewarded.raised, 1);
    EXPECT_EQ(logged("aaa: Unity Incentivado => Skipped by user."), 1u);
    // Shown while not ready (straight through the SDK): it finishes as failed.
    run.rt().unityAds().show("rewardedVideo");
    run.frames(2);
    EXPECT_EQ(logged("aaa: Unity Incentivado => The ad did not finish due to an error."), 1u);
    EXPECT_EQ(rewarded.raised, 1);
    EXPECT_EQ(closed.raised, 0);  // a rewarded video reports no closing
}

TEST(UnityRewarded, NotReadyNothingIsShownOrHandedOn) {
    NetworkRun run({.sdk = {.latencySeconds = 0.2}, .settings = unityFirst});
    run.buildRegistry(0.5);
    testing_support::LogCapture::clear();
    run.controller().mostrarIncentivado(0);
    EXPECT_EQ(logged("aaa: Unity Incentivado => Rewarded video is not ready at the moment! Please "
                     "try again later!"),
              1u);
    EXPECT_EQ(logged("Lanzando Incentivado Admob"), 0u);
    EXPECT_EQ(logged("unity sdk: show"), 0u);
}

// An error the listener hears while a banner request of ours waits hands on the latest banner
// placement, once; an error while none waits (before any banner, or with another network's
// banner up) hands nothing on, so two banners never share the screen.
TEST(UnityBanner, AnErrorWhileOurBannerWaitsHandsOnTheLatestBannerPlacementOnce) {
    NetworkRun run({.sdk = {.latencySeconds = 0.5, .admobFill = 0, .unityFill = 0},
                    .settings = [](PubliController& c) {
                        c.ordenPorDefectoBanners = {"Unity-Admob", "Unity", "Unity-Admob"};
                    }});
    run.buildRegistry(0);  // "video" fails to load: an error before any banner
    run.seconds(1);
    run.load("Menu");
    run.controller().cargarBanner(2);
    EXPECT_EQ(ads::InUnityAdsController::ultimoIndiceBanner, 2);
    testing_support::LogCapture::clear();
    run.seconds(1);  // both banner loads fail: two errors for the listener
    EXPECT_EQ(logged("aaa: Banner UnityAds-> bannerError event received: No fill"), 2u);
    EXPECT_EQ(logged("aaa: Lanzando Banner Admob"), 1u);  // placement 2 handed on to AdMob
    EXPECT_EQ(PubliController::indicesCascadaBanner[0], 1);
}

TEST(UnityBanner, AnErrorWithAnotherNetworksBannerUpHandsNothingOn) {
    NetworkRun run(
        {.sdk = {.latencySeconds = 0.5, .unityFill = 0},
         .settings = [](PubliController& c) { c.ordenPorDefectoBanners = {"Admob-Unity"}; }});
    run.buildRegistry();
    run.load("Menu");
    run.seconds(1);
    ASSERT_EQ(run.platform().sdks().screen().banners().size(), 1u);  // AdMob's
    testing_support::LogCapture::clear();
    run.controller().cargarIncentivado();  // Unity's rewarded load fails: an error for the listener
    run.seconds(1);
    EXPECT_EQ(logged("aaa: UnityAds OnUnityAdsDidError"), 1u);
    EXPECT_EQ(logged("aaa: Lanzando Banner"), 0u);
    EXPECT_EQ(run.platform().sdks().screen().banners().size(), 1u);
}

TEST(UnityConsent, ToldBeforeItStartsAndAgainWhenTheAnswerChanges) {
    NetworkRun run({.sdk = {.latencySeconds = 0.2}, .locale = "it_IT"});
    run.buildRegistry(0.5);
    std::vector<engine::LogEntry> log = testing_support::LogCapture::entries();
    auto at = [&](const std::string& text) {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].text.find(text) == 0) return i;
        return log.size();
    };
    // Italy, no answer yet: no consent, said before the SDK starts.
    EXPECT_LT(at("unity sdk: consent=false"), at("unity sdk: initialize"));
    EXPECT_EQ(logged("unity sdk: load video consent=false"), 1u);
    run.rt().settings().setInt("GDPR_Aceptado", 1);
    run.unity().cargarIncentivado();
    EXPECT_EQ(logged("unity sdk: consent=true"), 1u);
    EXPECT_EQ(logged("unity sdk: load rewardedVideo consent=true"), 1u);
    run.unity().cargarIncentivado();
    EXPECT_EQ(logged("unity sdk: consent="), 2u);  // told once per change
}

}  // namespace
}  // namespace networks_test
