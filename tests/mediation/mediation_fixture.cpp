/*
 * Runs a real engine runtime on the headless platform and puts recording adapters where ad
 * networks would be. The MediationRun constructor registers an "Init" scene that creates the
 * adapter objects and then the controller, loads it and runs one frame; a test then advances
 * frames and scene loads by hand. Adapters write their calls to the one journal the run owns, then
 * fill, hand on or throw as their fields say. Log lines are read back through LogCapture, which
 * the run starts before the runtime exists.
 */
#include "tests/mediation/mediation_fixture.hpp"

#include <stdexcept>
#include <thread>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "tests/support/log_capture.hpp"

namespace mediation_test {

// A condition that already holds returns true without a single step, even with a limit of zero.
// The limit is looked at between steps, so a step that blocks is not cut short. It runs on the
// steady clock, apart from the wall clock the tests set by hand.
bool runUntil(const std::function<void()>& step, const std::function<bool()>& done,
              std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The show, hide and load methods note their call before they act, so a call that then throws is
// still in the journal.
void TestAdapter::note(const std::string& what) {
    if (journal) journal->push_back(red + " " + what);
}

void TestAdapter::awake() {
    // Adapters live in the first scene but must serve requests made after later loads, and the run
    // keeps plain pointers to them.
    gameObject().world().setSurviveSceneLoads(&gameObject());
}

void TestAdapter::inicializar(ads::PubliController* c) {
    note("inicializar");
    // Thrown before iac is stored, so an adapter that refuses to start keeps a null iac.
    if (failInicializar) throw std::runtime_error("the SDK refused to start");
    iac = c;
}

void TestAdapter::mostrarBanner(int i) {
    note("mostrarBanner " + std::to_string(i));
    // Needs an earlier successful inicializar, because the banner goes on through the instance in
    // iac; the other two kinds use static calls. The next adapter is asked inside this call,
    // before it returns.
    if (banner == Act::HandOn) iac->cargarSiguienteBanner(i);
    if (banner == Act::Fail) throw std::runtime_error("banner view crashed");
}

void TestAdapter::ocultarBanner() {
    note("ocultarBanner");
    if (failOcultar) throw std::runtime_error("no banner view");
}

void TestAdapter::mostrarInterstitial(int i) {
    note("mostrarInterstitial " + std::to_string(i));
    if (inter == Act::HandOn) ads::PubliController::cargarSiguienteInter(i);
    if (inter == Act::Fail) throw std::runtime_error("interstitial crashed");
}

void TestAdapter::cargarIncentivado() {
    note("cargarIncentivado");
    if (failCargar) throw std::runtime_error("load refused");
}

void TestAdapter::mostrarIncentivado(int i) {
    note("mostrarIncentivado " + std::to_string(i));
    if (incentivado == Act::HandOn) ads::PubliController::cargarSiguienteIncentivado(i);
    if (incentivado == Act::Fail) throw std::runtime_error("rewarded crashed");
}

MediationRun::MediationRun(RunSetup setup) {
    testing_support::LogCapture::start();
    engine::Platform platform = platform_.services();
    if (setup.bridge) platform.deviceBridge = setup.bridge;
    platform.wallClock = &clock_;
    runtime_ = std::make_unique<engine::Runtime>(platform, engine::RuntimeOptions{});

    // The builder copies setup because the runtime keeps it beyond the constructor's argument. It
    // also holds this, so the run must stay at one address.
    runtime_->registerScene("Init", [this, setup](engine::Runtime& rt) {
        engine::World& w = rt.world();
        std::vector<engine::ObjectRef> objects;
        for (const std::string& key : setup.adapters) {
            engine::GameObject* o = w.createObject(key.empty() ? "NoAdapter" : key);
            if (key.empty()) {
                // Without an adapter there is no awake to do this, and the object would vanish
                // from its registry slot at the next load.
                w.setSurviveSceneLoads(o);
            } else {
                auto* a = o->addComponent<TestAdapter>();
                a->red = key;
                a->journal = &journal_;
                // Empty keys add nothing here, so these indices can differ from registry slots:
                // with "Admob", "", "Nuestra", adapter(1) is Nuestra, which stands in slot 2.
                adapters_.push_back(a);
            }
            objects.push_back(o);
        }
        controller_ = w.createObject("PubliController")->addComponent<ads::PubliController>();
        controller_->controladoresRedes = objects;
        if (setup.adServerUrl) {
            // An address the endpoint refuses leaves the run without ads, as the setting does.
            engine::Result<engine::ServerEndpoint> checked =
                engine::ServerEndpoint::parse(*setup.adServerUrl);
            if (checked.ok()) controller_->adServer = std::move(checked.value());
        }
        // Runs last, so a test's settings can replace the adapter list and ad server set above.
        if (setup.settings) setup.settings(*controller_);
    });
    for (const char* scene : {"Main", "Scene2", "Juego", "Splash", "Levels", "Game"})
        runtime_->registerScene(scene, [](engine::Runtime&) {});
    runtime_->loadSceneNow("Init");
    step();
}

MediationRun::~MediationRun() {
    // Members die in reverse order, so journal_ and adapters_ would go before runtime_. Resetting
    // it here lets the engine objects end while the journal they point to still exists.
    runtime_.reset();
}

void MediationRun::step(int frames) {
    // Advances engine time by a sixtieth of a second per frame; the wall clock in now stays where
    // the test put it.
    for (int i = 0; i < frames; ++i) runtime_->frame(1.0 / 60.0);
}

void MediationRun::load(const std::string& scene) {
    runtime_->loadScene(scene);
    step();
}

bool MediationRun::stepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return runUntil([this] { step(); }, done, limit);
}

std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (const engine::LogEntry& e : testing_support::LogCapture::entries())
        lines.push_back(e.text);
    return lines;
}

std::vector<std::string> takeLog() {
    std::vector<std::string> lines = logLines();
    testing_support::LogCapture::clear();
    return lines;
}

std::string joined(const std::optional<ads::StringList>& list) {
    if (!list) return "<none>";
    std::string out;
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (i) out += "-";
        out += (*list)[i] ? *(*list)[i] : "<null>";
    }
    return out;
}

}  // namespace mediation_test
