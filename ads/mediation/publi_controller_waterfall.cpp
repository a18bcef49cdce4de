// The waterfall walks, the scene rules and interstitial pacing.

#include <chrono>
#include <limits>

#include "ads/mediation/publi_controller.hpp"
#include "ads/mediation/text_rules.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace ads {

using engine::Log;

namespace {

constexpr const char* kNoLiveController =
    "aaa PubliController-300: No hay ningún PubliController activo; la petición se descarta";

bool listed(const std::string& names, const std::string& scene) {
    for (const std::string& name : text::split(names, ','))
        if (name == scene) return true;
    return false;
}

}  // namespace

// ----- Waterfalls -----

struct PubliController::Cascada {
    std::vector<std::optional<StringList>> PubliController::*orden;
    std::vector<std::int32_t>* indices;
    std::vector<InUbicacion>* ubicaciones;
    const char* faltaAntes;  // the missing-placement line, before and after the index
    const char* faltaDespues;
    const char* fin;
    const char* lanzando;
    const char* sinControlador;
    void (InControladorRed::*mostrar)(int);
    bool banner;
};

const PubliController::Cascada PubliController::kBanners{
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
const PubliController::Cascada PubliController::kInters{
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
const PubliController::Cascada PubliController::kIncentivados{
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

bool PubliController::fueraDeTablas(const Cascada& kind, int i, const PubliController& tables) {
    if (i >= 0 && std::size_t(i) < kind.indices->size() &&
        std::size_t(i) < (tables.*kind.orden).size() && std::size_t(i) < kind.ubicaciones->size())
        return false;
    Log::info(kind.faltaAntes + std::to_string(i) + kind.faltaDespues);
    return true;
}

void PubliController::pasoCascada(const Cascada& kind, int i, PubliController* tables) {
    if (!tables) {
        Log::error(kNoLiveController);
        return;
    }
    if (fueraDeTablas(kind, i, *tables)) return;
    std::int32_t& position = (*kind.indices)[std::size_t(i)];
    std::int32_t k = position;
    if (position < std::numeric_limits<std::int32_t>::max()) ++position;
    const std::optional<StringList>& orden = (tables->*kind.orden)[std::size_t(i)];
    if (k < 0 || !orden || std::size_t(k) >= orden->size()) {
        Log::info(kind.fin);
        return;
    }
    const std::optional<std::string> key = (*orden)[std::size_t(k)];
    InControladorRedParent* adapter = getControladorRed(key);
    if (!adapter || (kind.banner && !tables->checkBanner())) {
        Log::info(kind.sinControlador + key.value_or(""));
        return;
    }
    std::string red = adapter->red;
    Log::info(kind.lanzando + red);
    // A failing adapter ends this request only; the caller (a scene load, a screen) goes on.
    try {
        (adapter->*kind.mostrar)(i);
    } catch (...) {
        Log::error("aaa PubliController-310: Error en la red " + red + ": " +
                   engine::describe(std::current_exception()));
    }
}

void PubliController::cargarBanner(int i) {
    Log::info("aaa PubliController-290: Cargando Banner " + std::to_string(i));
    if (fueraDeTablas(kBanners, i, *this)) return;
    indicesCascadaBanner[std::size_t(i)] = 0;
    cargarSiguienteBanner(i);
}

void PubliController::cargarSiguienteBanner(int indice_banner) {
    if (pasadoAlHiloPrincipal(&PubliController::cargarSiguienteBanner, indice_banner)) return;
    pasoCascada(kBanners, indice_banner, this);
}

void PubliController::cargarSiguienteInter(int indice_inter) {
    if (enOtroHilo()) {
        alHiloPrincipal([indice_inter] { cargarSiguienteInter(indice_inter); });
        return;
    }
    pasoCascada(kInters, indice_inter, publiController);
}

void PubliController::cargarSiguienteIncentivado(int indice_incentivado) {
    if (enOtroHilo()) {
        alHiloPrincipal([indice_incentivado] { cargarSiguienteIncentivado(indice_incentivado); });
        return;
    }
    pasoCascada(kIncentivados, indice_incentivado, publiController);
}

bool PubliController::checkBanner() {
    std::string active = runtime().activeScene();
    std::vector<std::string> names = text::split(escenasConBanners, ',');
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
    if (fueraDeTablas(kInters, i, *live)) return;
    indicesCascadaInter[std::size_t(i)] = 0;
    std::int64_t now = Time_now();
    if (ubicacionesInters[std::size_t(i)].ignorarTiempos) {
        cargarSiguienteInter(i);
        return;
    }
    const std::optional<IntList>& steps = live->tiempos_entre_inters;
    std::int32_t& step = live->indice_tiempos_entre_inters;
    if (steps && step >= 0 && std::size_t(step) < steps->size()) {
        std::int64_t gap = (*steps)[std::size_t(step)];
        if (now - tiempo_ultimo_inter > gap) {
            ++step;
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
    std::int64_t remembered = tiempo_ultimo_inter;
    cargarInter(i);
    tiempo_ultimo_inter = remembered;
}

std::int64_t PubliController::Time_now() {
    const PubliController* live = publiController;
    std::int64_t now = live && live->clock
                           ? live->clock()
                           : std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    Log::info("aaa Tiempo desde ultimo inter: " + std::to_string(now - tiempo_ultimo_inter));
    return now;
}

// ----- Scene loads -----

void PubliController::OnSceneLoaded(const std::string& sceneName) {
    OcultarBanners();
    for (const std::string& name : text::split(escenasConBanners, ','))
        if (name == sceneName) cargarBanner(0);
    if (!listed(escenasSinInters, sceneName)) cargarInter(0);
}

void PubliController::OcultarBanners() {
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
