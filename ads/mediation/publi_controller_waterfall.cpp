// The waterfall walks, the scene rules and interstitial pacing.

#include <limits>

#include "ads/mediation/publi_controller.hpp"
#include "ads/mediation/text_rules.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace ads {

using engine::Log;

namespace {

constexpr const char* kNoLiveController =
    "PubliController: there is no live mediation controller; the request is dropped";

// Names must match exactly, with letter case and spaces counting: "Menu, Game" splits into "Menu"
// and " Game", and the second part does not match the scene "Game".
bool listed(const std::string& names, const std::string& scene) {
    for (const std::string& name : split(names, ','))
        if (name == scene) return true;
    return false;
}

}  // namespace

// ----- Waterfalls -----

struct PubliController::WaterfallKind {
    std::vector<std::optional<StringList>> PubliController::*waterfalls;  // per controller
    // Plain pointers, because the positions and placements are static and shared by all
    // controllers, while the waterfalls above need a controller to be read from.
    std::vector<std::int32_t>* positions;
    std::vector<InUbicacion>* placements;
    const char* missingBefore;  // the missing-placement line, before and after the index
    const char* missingAfter;
    const char* endLine;  // the waterfall has no key left
    const char* launchLine;
    const char* noAdapterLine;
    void (InControladorRed::*show)(int);
    bool checksScene;  // banners only: the active scene must carry one
};

// The initialisers are positional, so they must keep the order of the fields in WaterfallKind.
// Several neighbours have the same type, and swapping two of those would still compile.
const PubliController::WaterfallKind PubliController::kBanners{
    &PubliController::ordenBanners,
    &PubliController::indicesCascadaBanner,
    &PubliController::ubicacionesBanners,
    "aaa: El banner ",
    " que estás intentando cargar no existe.",
    "aaa: La cascada ha terminado sin poder cargar ningún banner",
    "aaa: Lanzando Banner ",
    "aaa: No hay controlador para la red ",
    &InControladorRed::mostrarBanner,
    true};
const PubliController::WaterfallKind PubliController::kInters{
    &PubliController::ordenInters,
    &PubliController::indicesCascadaInter,
    &PubliController::ubicacionesInters,
    "aaa: El inter ",
    " que estás intentando cargar no existe.",
    "aaa: La cascada ha terminado sin poder cargar ningún inter",
    "aaa: Lanzando Inter ",
    "No hay controlador para la red ",
    &InControladorRed::mostrarInterstitial,
    false};
const PubliController::WaterfallKind PubliController::kIncentivados{
    &PubliController::ordenIncentivados,
    &PubliController::indicesCascadaIncentivados,
    &PubliController::ubicacionesIncentivados,
    "aaa: El incentivado ",
    " que estás intentando cargar no existe.",
    "aaa: La cascada ha terminado sin poder cargar ningún incentivado",
    "aaa: Lanzando Incentivado ",
    "aaa: No hay controlador para la red ",
    &InControladorRed::mostrarIncentivado,
    false};

// True means the index is unusable and the missing-placement line has been logged. All three
// tables must cover it: with three positions and two waterfalls, index 2 is outside. The sign is
// tested first because -1 converted to size_t becomes a huge number.
bool PubliController::outsideTables(const WaterfallKind& kind, int i,
                                    const PubliController& tables) {
    if (i >= 0 && std::size_t(i) < kind.positions->size() &&
        std::size_t(i) < (tables.*kind.waterfalls).size() &&
        std::size_t(i) < kind.placements->size())
        return false;
    Log::info(kind.missingBefore + std::to_string(i) + kind.missingAfter);
    return true;
}

// Tries one key of the waterfall, not the whole list; the adapter asks for the next step when it
// has no ad. With keys A and B and position 0, the first call tries A and leaves 1, the second
// tries B and leaves 2, and the third logs the end line.
void PubliController::waterfallStep(const WaterfallKind& kind, int i, PubliController* tables) {
    if (!tables) {
        Log::error(kNoLiveController);
        return;
    }
    if (outsideTables(kind, i, *tables)) return;
    std::int32_t& position = (*kind.positions)[std::size_t(i)];
    std::int32_t k = position;
    // The position moves on before the adapter is called, since an adapter without an ad can call
    // back into the next step from inside show and would otherwise get the same key again. At the
    // int32 maximum it stays put instead of overflowing.
    if (position < std::numeric_limits<std::int32_t>::max()) ++position;
    const std::optional<StringList>& keys = (tables->*kind.waterfalls)[std::size_t(i)];
    if (k < 0 || !keys || std::size_t(k) >= keys->size()) {
        Log::info(kind.endLine);
        return;
    }
    const std::optional<std::string> key = (*keys)[std::size_t(k)];
    InControladorRedParent* adapter = getControladorRed(key);
    // Without an adapter the request ends here rather than going on to the next key. The scene
    // check runs for banners only, and a scene without banners ends with the same log line.
    if (!adapter || (kind.checksScene && !tables->checkBanner())) {
        Log::info(kind.noAdapterLine + key.value_or(""));
        return;
    }
    // Copied before the show, because the catch block still needs the name after the adapter's
    // code has run.
    std::string network = adapter->red;
    Log::info(kind.launchLine + network);
    // A failing adapter ends this request only; the caller (a scene load, a screen) goes on.
    try {
        (adapter->*kind.show)(i);
    } catch (...) {
        Log::error("PubliController: the network " + network +
                   " failed: " + engine::describe(std::current_exception()));
    }
}

void PubliController::cargarBanner(int i) {
    Log::info("aaa PubliController-290: Cargando Banner " + std::to_string(i));
    // The index is checked before queueing, so a bad one never waits for the registry. The
    // position is reset only when the request really runs, which makes every new request start at
    // the first key.
    if (outsideTables(kBanners, i, *this)) return;
    if (waitsForRegistry(EarlyRequest::Banner, i)) return;
    indicesCascadaBanner[std::size_t(i)] = 0;
    cargarSiguienteBanner(i);
}

void PubliController::cargarSiguienteBanner(int indice_banner) {
    if (handedToMainThread(&PubliController::cargarSiguienteBanner, indice_banner)) return;
    waterfallStep(kBanners, indice_banner, this);
}

void PubliController::cargarSiguienteInter(int indice_inter) {
    if (offMainThread()) {
        // Being static, the function captures only the index. The controller is read when the
        // queued call runs, so it is the one live at that moment.
        postToMainThread([indice_inter] { cargarSiguienteInter(indice_inter); });
        return;
    }
    waterfallStep(kInters, indice_inter, publiController);
}

void PubliController::cargarSiguienteIncentivado(int indice_incentivado) {
    if (offMainThread()) {
        postToMainThread([indice_incentivado] { cargarSiguienteIncentivado(indice_incentivado); });
        return;
    }
    waterfallStep(kIncentivados, indice_incentivado, publiController);
}

// Compares the scene that is active now, not the one for which the banner was requested, so a step
// that arrives after a scene change is judged by the new scene.
bool PubliController::checkBanner() {
    std::string active = runtime().activeScene();
    std::vector<std::string> names = split(escenasConBanners, ',');
    Log::info("auxConBanner sceneName " + active);
    for (const std::string& name : names) {
        Log::info("auxConBanner " + name);
        if (name == active) return true;
    }
    return false;
}

// ----- Interstitial pacing -----

void PubliController::cargarInter(int i) {
    Log::info("aaa11: Cargando Inter " + std::to_string(i));
    PubliController* live = publiController;
    if (!live) {
        Log::error(kNoLiveController);
        return;
    }
    if (outsideTables(kInters, i, *live)) return;
    if (waitsForRegistry(EarlyRequest::Interstitial, i)) return;
    indicesCascadaInter[std::size_t(i)] = 0;
    std::int64_t now = Time_now();
    // Such a placement goes straight to the waterfall and leaves both the last-interstitial time
    // and the step index as they were, so it does not delay the paced ones.
    if (ubicacionesInters[std::size_t(i)].ignorarTiempos) {
        cargarSiguienteInter(i);
        return;
    }
    const std::optional<IntList>& steps = live->tiempos_entre_inters;
    std::int32_t& step = live->indice_tiempos_entre_inters;
    // The listed gaps are used up one by one, and after the last the fixed gap below applies. With
    // gaps 30 and 60 and a last time of 1000, a request at 1030 is refused, since the gap must be
    // exceeded; 1031 passes, and the next one must come after 1091.
    if (steps && step >= 0 && std::size_t(step) < steps->size()) {
        std::int64_t gap = (*steps)[std::size_t(step)];
        if (now - tiempo_ultimo_inter > gap) {
            ++step;
            // The time is taken when the waterfall starts, whether or not a network then has an ad
            // to show.
            tiempo_ultimo_inter = now;
            cargarSiguienteInter(i);
        }
        return;
    }
    std::int64_t gap = live->tiempoEntreInterstitials;
    if (now - tiempo_ultimo_inter > gap) {
        tiempo_ultimo_inter = now;
        cargarSiguienteInter(i);
    }
}

void PubliController::mostrarInter(int i) {
    cargarInter(i);
}

void PubliController::ClickMoreApps(int i) {
    // The request obeys the usual pacing, but the last time is put back afterwards, so an
    // interstitial opened this way does not restart the wait for the next one. The step index is
    // not restored.
    std::int64_t remembered = tiempo_ultimo_inter;
    cargarInter(i);
    tiempo_ultimo_inter = remembered;
}

std::int64_t PubliController::Time_now() {
    const PubliController* live = publiController;
    // Without a live controller the clock reads 0. The logged value is the difference from the
    // last interstitial, while the returned one is the absolute time.
    std::int64_t now = live ? live->runtime().secondsSinceEpoch() : 0;
    Log::info("aaa Tiempo desde ultimo inter: " + std::to_string(now - tiempo_ultimo_inter));
    return now;
}

// ----- Scene loads -----

void PubliController::OnSceneLoaded(const std::string& sceneName) {
    // Hiding comes first: done after cargarBanner, it would take down the banner just requested
    // for the new scene.
    OcultarBanners();
    for (const std::string& name : split(escenasConBanners, ','))
        if (name == sceneName) cargarBanner(0);
    // The two lists work in opposite ways: a scene gets a banner only if it is listed, and an
    // interstitial request unless it is listed.
    if (!listed(escenasSinInters, sceneName)) cargarInter(0);
}

void PubliController::OcultarBanners() {
    // Before the registry is built there is no adapter to ask. Later the pass ends at the first
    // empty slot or the first adapter that throws, and the slots after it are not asked.
    if (!manejadoresRedes) return;
    for (const engine::Ref<InControladorRedParent>& slot : *manejadoresRedes) {
        InControladorRedParent* adapter = slot.get();
        if (!adapter) return;
        try {
            adapter->ocultarBanner();
        } catch (...) {
            return;
        }
    }
}

}  // namespace ads
