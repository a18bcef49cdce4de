// The controller's class-wide state, its start-up, the built-in tables and the device locale.

#include "ads/mediation/publi_controller.hpp"

#include <atomic>
#include <thread>

#include "ads/mediation/text_rules.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/sdk/device_bridge.hpp"

namespace ads {

using engine::Log;

// Holds the state that controllers share across a run and brings up the one that becomes live. The
// first controller to wake claims the live pointer and records its thread and task queue; the
// first to start then builds the built-in tables, launches the configuration routine and listens
// for scene loads. The built-in tables have to come first, because the configuration only
// overwrites slots that already exist. Reports from other threads pass through the recorded thread
// and queue, and destroying the live controller drops the queue so that later ones go nowhere.
PubliController* PubliController::publiController = nullptr;
std::vector<std::int32_t> PubliController::indicesCascadaBanner;
std::vector<std::int32_t> PubliController::indicesCascadaInter;
std::vector<std::int32_t> PubliController::indicesCascadaIncentivados;
std::vector<std::int32_t> PubliController::indicesCascadanativos;
std::optional<std::vector<engine::Ref<InControladorRedParent>>> PubliController::manejadoresRedes;
std::int64_t PubliController::tiempo_ultimo_inter = 0;
std::string PubliController::pais = "00";
std::string PubliController::idioma = "00";
std::vector<InUbicacion> PubliController::ubicacionesBanners;
std::vector<InUbicacion> PubliController::ubicacionesInters;
std::vector<InUbicacion> PubliController::ubicacionesIncentivados;
std::vector<InUbicacion> PubliController::ubicacionesNativos;
bool PubliController::inicializado = false;
bool PubliController::rewardedLoadPending = false;
std::vector<std::pair<PubliController::EarlyRequest, int>> PubliController::requestsBeforeRegistry;
std::function<void()> PubliController::onRegistryBuilt;

namespace {

// The live controller's thread and its runtime's queue, set when it becomes live; the queue goes
// with it, so reports that come later are dropped.
std::atomic<std::thread::id> gMainThread;
// Atomic because adapters' threads read it in postToMainThread while the main thread sets and
// clears it.
std::atomic<engine::MainThreadQueue*> gMainQueue{nullptr};

// Mirrors the initial values above: a class-wide field left out here would carry its value into
// the next runtime.
const engine::ClassReset gResetController([] {
    PubliController::publiController = nullptr;
    PubliController::indicesCascadaBanner.clear();
    PubliController::indicesCascadaInter.clear();
    PubliController::indicesCascadaIncentivados.clear();
    PubliController::indicesCascadanativos.clear();
    // Back to none rather than to an empty list, since none is what marks the registry as not
    // built yet.
    PubliController::manejadoresRedes.reset();
    PubliController::tiempo_ultimo_inter = 0;
    PubliController::pais = "00";
    PubliController::idioma = "00";
    PubliController::ubicacionesBanners.clear();
    PubliController::ubicacionesInters.clear();
    PubliController::ubicacionesIncentivados.clear();
    PubliController::ubicacionesNativos.clear();
    PubliController::inicializado = false;
    PubliController::rewardedLoadPending = false;
    PubliController::requestsBeforeRegistry.clear();
    PubliController::onRegistryBuilt = nullptr;
    gMainThread = std::thread::id();
    gMainQueue = nullptr;
});

// Two characters of what the bridge said; "00" for anything shorter.
std::string twoCharacters(const std::string& value) {
    // Counts characters, not bytes, so a name with accented letters is not cut inside one.
    // "Español" gives "Es", while "E" gives "00".
    std::size_t n = characterCount(value);
    if (n < 2) return "00";
    return std::string(firstCharacters(value, 2));
}

// What the bridge answered; "00" (logged with `failureLine`) when it failed.
std::string fromBridge(const engine::Result<std::string>& answer, const char* failureLine) {
    if (answer.ok()) return answer.value();
    Log::warning(std::string(failureLine) + " " + answer.error());
    return "00";
}

}  // namespace

void PubliController::awake() {
    // A later controller leaves the live pointer, thread and queue as the first one set them.
    if (publiController) return;
    publiController = this;
    gMainThread = std::this_thread::get_id();
    gMainQueue = &runtime().mainQueue();
}

void PubliController::start() {
    Log::info("aaa PubliController-110: Start()");
    // The flag is class-wide and onDestroy leaves it set, so start-up runs once per runtime,
    // whichever controller gets here first.
    if (inicializado) return;
    Log::info("aaa PubliController-1: Start()");
    inicializado = true;
    engine::Runtime& rt = runtime();
    rt.world().setSurviveSceneLoads(&gameObject());
    inicializarVariablesPorDefecto();
    startRoutine(leerDatosApp(), "leerDatosApp");
    // The callback holds a bare `this`, so the returned number is kept for onDestroy to end the
    // subscription with.
    sceneLoadedSubscription_ =
        rt.subscribeSceneLoaded([this](const std::string& scene) { OnSceneLoaded(scene); });
}

void PubliController::onDestroy() {
    // 0 means this controller never subscribed, as with one that returned early from start.
    if (sceneLoadedSubscription_) runtime().unsubscribeSceneLoaded(sceneLoadedSubscription_);
    sceneLoadedSubscription_ = 0;
    // A duplicate that goes away must not clear the live controller's pointer and queue.
    // gMainThread stays set, so a late report from another thread is still routed to
    // postToMainThread, which drops it.
    if (publiController == this) {
        publiController = nullptr;
        // The runtime (and its queue) goes with the live controller: later reports are dropped.
        gMainQueue = nullptr;
    }
}

void PubliController::inicializarVariablesPorDefecto() {
    // One waterfall position per built-in placement, each starting at the first network.
    indicesCascadaBanner.assign(ordenPorDefectoBanners.size(), 0);
    indicesCascadaInter.assign(ordenPorDefectoInters.size(), 0);
    indicesCascadaIncentivados.assign(ordenPorDefectoIncentivados.size(), 0);
    indicesCascadanativos.assign(ordenPorDefectoNativos.size(), 0);

    pais = getPaisAndroid();
    idioma = getIdiomaAndroid();
    Log::info("aaa: " + pais + " - " + idioma);

    // The references let one loop fill the real tables of all four kinds. The waterfalls belong to
    // this controller, whereas the placements are class-wide.
    struct BuiltInKind {
        const std::vector<std::string>& defaults;
        std::vector<std::optional<StringList>>& waterfalls;
        std::vector<InUbicacion>& placements;
        const char* idPrefix;
        const char* kindName;
        std::int32_t width, height;
        const char* description;
    };
    const BuiltInKind kinds[] = {
        {ordenPorDefectoBanners, ordenBanners, ubicacionesBanners, "PorDefecto-Banner-728x90px-",
         "Banner", 728, 90, "Banner"},
        {ordenPorDefectoInters, ordenInters, ubicacionesInters,
         "PorDefecto-Interstitial-720x1080px-", "Interstitial", 720, 1080, "Interstitial"},
        {ordenPorDefectoIncentivados, ordenIncentivados, ubicacionesIncentivados,
         "PorDefecto-Incentivado-720x1080px-", "Incentivado", 720, 1080, "Incentivados"},
        {ordenPorDefectoNativos, ordenNativos, ubicacionesNativos, "PorDefecto-Nativo-720x720px-",
         "Nativo", 720, 720, "Nativos"},
    };
    for (const BuiltInKind& k : kinds) {
        k.waterfalls.clear();
        k.placements.clear();
        for (std::size_t i = 0; i < k.defaults.size(); ++i) {
            StringList keys = dividirRedes(k.defaults[i]);
            // Copies the keys; the placement below takes them by move, so this line has to come
            // first.
            k.waterfalls.emplace_back(keys);
            // Ids count from 1 and getIndiceUbicacion subtracts it again: for i = 0 the banner id
            // ends in "-1", which reads back as index 0.
            k.placements.emplace_back(k.idPrefix + std::to_string(i + 1), k.kindName, k.width,
                                      k.height, std::move(keys), k.description, false);
        }
    }
}

StringList PubliController::dividirRedes(std::string_view redesRaw) {
    StringList keys;
    // "Admob-Nuestra" becomes "Admob" then "Nuestra", so a network key cannot itself contain "-".
    for (std::string& part : split(redesRaw, '-')) keys.emplace_back(std::move(part));
    return keys;
}

std::string PubliController::getPaisAndroid() {
    std::string country = fromBridge(runtime().deviceBridge().getCountry(), "aaa: 1654781");
    // A "00" from a failed lookup passes through both steps unchanged.
    return upperCase(twoCharacters(country));
}

std::string PubliController::getIdiomaAndroid() {
    std::string language =
        fromBridge(runtime().deviceBridge().getDisplayLanguage(), "aaa: 1654782");
    return lowerCase(twoCharacters(language));
}

bool PubliController::offMainThread() {
    // Before any controller is live nothing can report from elsewhere.
    std::thread::id main = gMainThread.load();
    // A default-constructed id stands for no thread, so it means that no controller has woken in
    // this runtime.
    return main != std::thread::id() && std::this_thread::get_id() != main;
}

void PubliController::postToMainThread(std::function<void()> task) {
    // Once the run is over there is nothing left to report to.
    if (engine::MainThreadQueue* queue = gMainQueue.load()) queue->post(std::move(task));
}

}  // namespace ads
