#include "privacy/in_analitica_controller.hpp"

#include <iterator>

#include "engine/core/log.hpp"
#include "engine/core/main_thread_callback.hpp"
#include "engine/input/device.hpp"
#include "engine/input/locale.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/sdk/analytics_sdk.hpp"
#include "engine/sdk/device_bridge.hpp"

namespace privacy {

using engine::Log;

std::int32_t InAnaliticaController::IDApp = 0;
std::string InAnaliticaController::Version = "1";
std::string InAnaliticaController::pais = "00";
std::string InAnaliticaController::id_telefono;
bool InAnaliticaController::inicializada = false;

namespace {

// Restores the same values as the definitions above, so a default changed there has to change here
// too.
const engine::ClassReset gResetAnalitica([] {
    InAnaliticaController::IDApp = 0;
    InAnaliticaController::Version = "1";
    InAnaliticaController::pais = "00";
    InAnaliticaController::id_telefono.clear();
    InAnaliticaController::inicializada = false;
});

// By the engine's system-language number, 0 Afrikaans to 39 Vietnamese.
constexpr const char* kIsoCodes[] = {
    "AF", "AR", "EU", "BY", "BG", "CA", "ZH", "CS", "DA", "NL", "EN", "ET", "FO", "FI",
    "FR", "DE", "EL", "IW", "HU", "IS", "IN", "IT", "JA", "KO", "LV", "LT", "NO", "PL",
    "PT", "RO", "RU", "SH", "SK", "SL", "ES", "SV", "TH", "TR", "UK", "VI",
};

}  // namespace

void InAnaliticaController::awake() {
    // Opened before initialize, because both callbacks below are bound to it.
    gate_ = engine::MainThreadGate::open(runtime().mainQueue());
    engine::AnalyticsSdk& sdk = runtime().analytics();
    if (sdk.isInitialized()) {
        sdk.activateApp();
        return;
    }
    // The component that starts the SDK stays for the run: the SDK's callbacks (the activation
    // once it is ready, the pause while its screens cover the game) come to it.
    runtime().world().setSurviveSceneLoads(&gameObject());
    sdk.initialize(engine::mainThreadCallback(gate_, this, &InAnaliticaController::InitCallback),
                   engine::mainThreadCallback(gate_, this, &InAnaliticaController::OnHideGame));
}

void InAnaliticaController::start() {
    if (!inicializada) inicializarDatos();
}

void InAnaliticaController::onDestroy() {
    if (gate_) gate_->close();
}

void InAnaliticaController::InitCallback() {
    engine::AnalyticsSdk& sdk = runtime().analytics();
    // Asks the SDK for its state again, since this call alone does not mean that the start
    // succeeded.
    if (sdk.isInitialized())
        sdk.activateApp();
    else
        Log::warning("aaa InAnaliticaController: el SDK de analítica no se ha podido iniciar");
}

void InAnaliticaController::OnHideGame(bool isGameShown) {
    runtime().time().timeScale = isGameShown ? 1 : 0;
}

void InAnaliticaController::inicializarDatos() {
    IDApp = AppID;
    Version = VersionCode;
    engine::DeviceBridge& bridge = runtime().deviceBridge();
    // Without a device id the house pages go without one; the country, which decides whether
    // consent is asked, is read all the same.
    engine::Result<std::string> id = bridge.getAndroidId();
    if (id.ok())
        id_telefono = id.value();
    else
        Log::warning("inicializarDatos of a component on \"" + gameObject().name() +
                     "\": no device id (" + id.error() + "); the country is read all the same");
    pais = "00";
    engine::Result<std::string> country = bridge.getDefaultLocaleCountry();
    if (!country.ok()) {
        Log::error("inicializarDatos of a component on \"" + gameObject().name() +
                   "\" failed: " + country.error());
        return;
    }
    pais = country.value();
    // A later component tries again for what could not be read.
    inicializada = id.ok();
}

std::string InAnaliticaController::Get2LetterISOCodeFromSystemLanguage(
    std::int32_t systemLanguage) {
    // 34 gives "ES"; -1 and 40 both fall through to "EN".
    if (systemLanguage >= 0 && std::size_t(systemLanguage) < std::size(kIsoCodes))
        return kIsoCodes[systemLanguage];
    return "EN";
}

std::string InAnaliticaController::Get2LetterISOCodeFromSystemLanguage() const {
    return Get2LetterISOCodeFromSystemLanguage(
        static_cast<std::int32_t>(engine::systemLanguage(runtime().device().locale())));
}

}  // namespace privacy
