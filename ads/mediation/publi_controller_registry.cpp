// The adapter registry: building it from the adapter objects, and looking adapters up by key.

#include <algorithm>

#include "ads/mediation/publi_controller.hpp"
#include "ads/mediation/text_rules.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace ads {

using engine::Log;

namespace {

// Shared by the three ways an adapter can fail during the build: its object is gone, it carries no
// adapter component, or its inicializar throws. Each is logged and the build moves on to the next
// slot.
void logUnusableAdapter(const std::string& why) {
    Log::error(
        "aaa PubliController-110: Error en Controladores Redes, no se puede cargar el "
        "InControladorRed. " +
        why);
}

// A lookup that cannot walk the registry finds nothing.
InControladorRedParent* lookupFails(const std::string& why) {
    Log::error("aaa PubliController-153: Error obteniendo el controlador para la red: " + why);
    return nullptr;
}

}  // namespace

void PubliController::inicializarControladoresRedes() {
    // The registry exists at full size before an adapter starts, and slot i matches
    // controladoresRedes[i] even when earlier objects were skipped. From this point
    // waitsForRegistry returns false, so a request made inside an adapter's inicializar runs at
    // once instead of being queued.
    manejadoresRedes.emplace(controladoresRedes.size());
    for (std::size_t i = 0; i < controladoresRedes.size(); ++i) {
        engine::GameObject* object = controladoresRedes[i].get();
        if (!object) {
            logUnusableAdapter("adapter object " + std::to_string(i) + " is gone");
            continue;
        }
        auto* adapter = object->getComponent<InControladorRedParent>();
        if (!adapter) {
            logUnusableAdapter("the object \"" + object->name() + "\" carries no adapter");
            continue;
        }
        (*manejadoresRedes)[i] = adapter;
        // An adapter that fails to start keeps its slot; the others still start.
        try {
            adapter->inicializar(this);
        } catch (...) {
            logUnusableAdapter(engine::describe(std::current_exception()));
        }
    }
    if (onRegistryBuilt) onRegistryBuilt();
    if (rewardedLoadPending) {
        rewardedLoadPending = false;
        Log::info(
            "PubliController: the adapter registry is built; loading the rewarded ads asked for "
            "before it");
        cargarIncentivado();
    }
    // The queue is moved into a local so that the loop does not walk the member while requests
    // run. The clear() gives the moved-from vector a definite empty state.
    std::vector<std::pair<EarlyRequest, int>> early = std::move(requestsBeforeRegistry);
    requestsBeforeRegistry.clear();
    for (auto [kind, i] : early) {
        Log::info(std::string("PubliController: the adapter registry is built; running the ") +
                  (kind == EarlyRequest::Banner ? "banner" : "interstitial") + " request " +
                  std::to_string(i) + " made before it");
        if (kind == EarlyRequest::Banner)
            cargarBanner(i);
        else
            cargarInter(i);
    }
}

// True means the request was parked and the caller must stop. A pair of kind and index is queued
// once: banner 0 asked for twice is replayed once, while banner 0 and interstitial 0 are two
// entries. Replay follows the order of first arrival.
bool PubliController::waitsForRegistry(EarlyRequest kind, int i) {
    if (manejadoresRedes) return false;
    std::pair request{kind, i};
    if (std::find(requestsBeforeRegistry.begin(), requestsBeforeRegistry.end(), request) ==
        requestsBeforeRegistry.end()) {
        requestsBeforeRegistry.push_back(request);
        Log::info(std::string("PubliController: the ") +
                  (kind == EarlyRequest::Banner ? "banner" : "interstitial") + " request " +
                  std::to_string(i) + " waits for the adapter registry");
    }
    return true;
}

// Keys match whatever their letter case, so "ADMOB" finds the adapter whose red is "Admob", and
// the first match wins. The walk ends at the first empty slot, so slot order matters. A null
// result covers both a failed lookup and an unknown network, which only the log tells apart.
InControladorRedParent* PubliController::getControladorRed(const std::optional<std::string>& red) {
    Log::info("aaa PubliController-142: Obteniendo el controlador para la red: " +
              red.value_or(""));
    if (!manejadoresRedes) return lookupFails("no adapter registry yet");
    if (!red) return lookupFails("no network key");
    std::string key = lowerCase(*red);
    for (std::size_t i = 0; i < manejadoresRedes->size(); ++i) {
        InControladorRedParent* adapter = (*manejadoresRedes)[i].get();
        if (!adapter) return lookupFails("registry slot " + std::to_string(i) + " is empty");
        if (lowerCase(adapter->red) == key) return adapter;
    }
    Log::info("aaa PubliController-123: No hay ningún manejador de red para " + *red);
    return nullptr;
}

}  // namespace ads
