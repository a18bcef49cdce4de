// The SDKs' threads against the main thread: on the real clock, with loads that take a
// millisecond and a user who closes at once, scene changes, requests and the end of the run race
// the SDKs' callbacks. Nothing may reach an adapter that is gone, and ThreadSanitizer (./check
// runs this suite under it) must find no race.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/mediation/publi_controller.hpp"
#include "ads/networks/in_admob_controller.hpp"
#include "ads/networks/in_unity_ads_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"
#include "privacy/in_analitica_controller.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using ads::PubliController;

TEST(NetworkThreads, CallbacksRacingSceneChangesAndTheEndOfTheRunReachNothingThatIsGone) {
    testing_support::LogCapture::start();
    headless::HeadlessPlatform platform;
    sdk::SimulatedSdks sdks({.clock = sdk::SdkClock::Mode::Real,
                             .simulatedUser = true,
                             .settings = {.latencySeconds = 0.001,
                                          .videoSeconds = 0.004,
                                          .userCloseSeconds = 0.002,
                                          .admobFill = 0.7,
                                          .unityFill = 0.7},
                             .analytics = {}});
    engine::Platform services = platform.services();
    sdks.fill(services);
    for (int run = 0; run < 3; ++run) {
        engine::Runtime rt(services, {});
        rt.registerScene("Init", [](engine::Runtime& r) {
            engine::World& w = r.world();
            w.createObject("InAnaliticaController")->addComponent<privacy::InAnaliticaController>();
            engine::GameObject* admob = w.createObject("InAdmobController");
            admob->addComponent<ads::InAdmobController>();
            engine::GameObject* unity = w.createObject("InUnityAdsController");
            unity->addComponent<ads::InUnityAdsController>();
            auto* c = w.createObject("PubliController")->addComponent<PubliController>();
            c->controladoresRedes = {admob, unity};
            c->ordenPorDefectoBanners = {"Unity-Admob"};
            c->ordenPorDefectoInters = {"Admob-Unity"};
            c->ordenPorDefectoIncentivados = {"Unity-Admob"};
            c->escenasConBanners = "Menu";
            c->escenasSinInters = "Init";
            // Every interstitial request passes its pacing.
            c->tiempoEntreInterstitials = -1;
        });
        rt.registerScene("Menu", [](engine::Runtime&) {});
        rt.registerScene("Play", [](engine::Runtime&) {});
        rt.loadSceneNow("Init");
        rt.frame(1.0 / 60);
        PubliController::publiController->inicializarControladoresRedes();
        for (int frame = 0; frame < 400; ++frame) {
            if (frame % 3 == 0) rt.loadScene(frame % 2 ? "Menu" : "Play");
            if (frame % 5 == 0) PubliController::publiController->cargarIncentivado();
            if (frame % 7 == 0) PubliController::publiController->mostrarIncentivado(0);
            if (frame % 4 == 0) sdks.screen().close(sdks.clock().now());
            rt.frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The run ends with work of every SDK still on its way.
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(testing_support::LogCapture::count("aaa: Lanzando Inter"), 10u);
    EXPECT_GT(testing_support::LogCapture::count("event received"), 10u);
}

}  // namespace
