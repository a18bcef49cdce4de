/*
 * Builds a runtime on a headless platform, wires the ad controllers together while the first scene
 * loads, and then steps both by frames or seconds. The platform's own clock drives those steps,
 * while the wall clock handed to the runtime stays fixed. Log capture restarts with each run, so
 * counts start afresh.
 */
#include "tests/networks/network_fixture.hpp"

#include "engine/core/game_object.hpp"
#include "privacy/in_analitica_controller.hpp"
#include "tests/support/log_capture.hpp"

namespace networks_test {

NetworkRun::NetworkRun(NetworkSetup setup) {
    testing_support::LogCapture::start();
    platform_ = std::make_unique<headless::HeadlessPlatform>(
        headless::HeadlessOptions{.locale = setup.locale, .sdk = setup.sdk});
    // The time of day stands still: no interstitial is paced through by the clock moving on.
    engine::Platform services = platform_->services();
    // Set before the runtime is built from these services; it points at a member, which outlives
    // the runtime.
    services.wallClock = &clock_;
    runtime_ = std::make_unique<engine::Runtime>(services, engine::RuntimeOptions{});
    runtime_->registerScene("Init", [this, setup](engine::Runtime& rt) {
        engine::World& w = rt.world();
        w.createObject("InAnaliticaController")->addComponent<privacy::InAnaliticaController>();
        engine::GameObject* admob = w.createObject("InAdmobController");
        admob_ = admob->addComponent<ads::InAdmobController>();
        engine::GameObject* unity = w.createObject("InUnityAdsController");
        unity_ = unity->addComponent<ads::InUnityAdsController>();
        auto* c = w.createObject("PubliController")->addComponent<ads::PubliController>();
        c->controladoresRedes = {admob, unity};
        c->escenasConBanners = "Menu";
        c->escenasSinInters = "Init,Play";
        // Applied last, so a test can override the scene lists set above.
        if (setup.settings) setup.settings(*c);
    });
    runtime_->registerScene("Menu", [](engine::Runtime&) {});
    runtime_->registerScene("Play", [](engine::Runtime&) {});
    runtime_->loadSceneNow("Init");
    frames();
}

NetworkRun::~NetworkRun() {
    // The runtime goes first because it was built on the platform's services.
    runtime_.reset();
    platform_.reset();
}

void NetworkRun::buildRegistry(double s) {
    controller().inicializarControladoresRedes();
    seconds(s);
}

void NetworkRun::frames(int n) {
    platform_->clock().frames(*runtime_, n);
}

void NetworkRun::seconds(double s) {
    platform_->clock().seconds(*runtime_, s);
}

void NetworkRun::load(const std::string& scene) {
    runtime_->loadScene(scene);
    frames();
}

// Uses the SDKs' clock, since the wall clock here never advances.
bool NetworkRun::closeAd() {
    return platform_->sdks().screen().close(platform_->sdks().clock().now());
}

std::size_t logged(std::string_view fragment) {
    return testing_support::LogCapture::count(fragment);
}

}  // namespace networks_test
