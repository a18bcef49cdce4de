// The adapter registry: building it from the adapter objects, and looking adapters up by key.

#include "ads/mediation/publi_controller.hpp"
#include "ads/mediation/text_rules.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace ads {

using engine::Log;

void PubliController::inicializarControladoresRedes() {
    manejadoresRedes.emplace(controladoresRedes.size());
    for (std::size_t i = 0; i < controladoresRedes.size(); ++i) {
        try {
            engine::GameObject* object = controladoresRedes[i].get();
            if (!object)
                throw std::runtime_error("adapter object " + std::to_string(i) + " is gone");
            auto* adapter = object->getComponent<InControladorRedParent>();
            if (!adapter)
                throw std::runtime_error("the object \"" + object->name() +
                                         "\" carries no adapter");
            (*manejadoresRedes)[i] = adapter;
            adapter->inicializar(this);
        } catch (...) {
            Log::error(
                "aaa PubliController-110: Error en Controladores Redes, no se puede cargar el "
                "InControladorRed. " +
                engine::describe(std::current_exception()));
        }
    }
    if (onRegistryBuilt) onRegistryBuilt();
}

InControladorRedParent* PubliController::getControladorRed(const std::optional<std::string>& red) {
    Log::info("aaa PubliController-142: Obteniendo el controlador para la red: " +
              red.value_or(""));
    try {
        if (!manejadoresRedes) throw std::runtime_error("no adapter registry yet");
        if (!red) throw std::runtime_error("no network key");
        std::string key = text::lowerCase(*red);
        for (std::size_t i = 0; i < manejadoresRedes->size(); ++i) {
            InControladorRedParent* adapter = (*manejadoresRedes)[i].get();
            if (!adapter)
                throw std::runtime_error("registry slot " + std::to_string(i) + " is empty");
            if (text::lowerCase(adapter->red) == key) return adapter;
        }
    } catch (const std::exception& e) {
        Log::error("aaa PubliController-153: Error obteniendo el controlador para la red: " +
                   std::string(e.what()));
        return nullptr;
    }
    Log::info("aaa PubliController-123: No hay ningún manejador de red para " + *red);
    return nullptr;
}

}  // namespace ads
