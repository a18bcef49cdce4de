/*
 * Sets up a complete game run for the house ad tests without a window: a headless platform, a
 * clock the fixture holds, a runtime and, on request, an embedded ad server. The "Init" scene
 * builds the ad controller with the house adapter as its one network. The constructor loads that
 * scene and runs frames before it subscribes counters to the controller's events, so events raised
 * earlier are not counted.
 */
#include "tests/house/house_fixture.hpp"

#include "engine/core/game_object.hpp"
#include "engine/json/json_document.hpp"
#include "privacy/in_analitica_controller.hpp"
#include "tests/support/log_capture.hpp"

namespace house_test {

HouseRun::HouseRun(HouseSetup setup) {
    // Started first, so that the lines logged during start-up can be checked too.
    testing_support::LogCapture::start();
    if (setup.embeddedServer)
        server_ = std::make_unique<ads::AdServerConnection>(
            MAZE_SOURCE_ASSETS, ads::AdServerSettingOptions{.setting = "embedded"});
    platform_ = std::make_unique<headless::HeadlessPlatform>(
        headless::HeadlessOptions{.locale = setup.locale, .screenHeight = setup.screenHeight});
    engine::Platform services = platform_->services();
    // Replaces the platform's wall clock in this copy of the services; it must happen before the
    // runtime is built from them.
    services.wallClock = &clock_;
    runtime_ = std::make_unique<engine::Runtime>(
        services, engine::RuntimeOptions{data_.path(), MAZE_SOURCE_ASSETS});
    // Only registered here: the body runs when the scene loads, by when server_ has been set if it
    // was asked for.
    runtime_->registerScene("Init", [this](engine::Runtime& rt) {
        engine::World& w = rt.world();
        auto* analytics =
            w.createObject("InAnaliticaController")->addComponent<privacy::InAnaliticaController>();
        analytics->AppID = 1;
        engine::GameObject* house = &ads::addHouseAdapter(w)->gameObject();
        auto* c = w.createObject("PubliController")->addComponent<ads::PubliController>();
        c->idApp = 1;  // the maze game of the server's sample data
        c->controladoresRedes = {house};
        c->ordenPorDefectoBanners = {"Nuestra"};
        c->ordenPorDefectoInters = {"Nuestra", "Nuestra"};  // 1: "more apps", as the server has it
        c->ordenPorDefectoIncentivados = {"Nuestra"};
        c->escenasConBanners = "Menu";
        c->escenasSinInters = "Init,Menu";
        if (server_) c->adServer = server_->endpoint();
    });
    runtime_->registerScene("Menu", [](engine::Runtime&) {});
    // The controller comes into being with this scene, so it can be looked up only afterwards.
    runtime_->loadSceneNow("Init");
    frames();
    ads::PubliController& pc = controller();
    // Its address, together with this, identifies the subscriptions; the value is not used.
    static const char tag = 0;
    // Makes a handler bound to one of the fixture's counters by reference; events from other
    // networks are ignored.
    auto count = [](int& n) {
        return [&n](ads::PubliController*, const auto& e) {
            if (e.getRed() == "Nuestra") ++n;
        };
    };
    pc.OnInterstitialOpened.subscribe({this, &tag, count(opened)});
    pc.OnInterstitialClosed.subscribe({this, &tag, count(closed)});
    pc.DarRecompensaIncentivado.subscribe({this, &tag, count(rewards)});
    pc.OnIncentivadoCargado.subscribe({this, &tag, count(loaded)});
}

HouseRun::~HouseRun() {
    // The runtime goes first, because it uses the platform's services until it is destroyed.
    runtime_.reset();
    platform_.reset();
}

void HouseRun::frames(int n) {
    platform_->clock().frames(*runtime_, n);
}

std::optional<ads::InNuestraController::Catalogue> catalogueOf(const std::string& json) {
    engine::JsonDocument d = engine::JsonDocument::parse(json);
    return ads::InNuestraController::GetCampanyasFromJson(d.root());
}

}  // namespace house_test
