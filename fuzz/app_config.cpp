// Feeds arbitrary bodies to the mediation controller's configuration step (without the network):
// unwrap, read, both application passes and the registry. Whatever the body, nothing crashes, the
// tables keep their sizes, and a body that is applied leaves every placement record carrying its
// slot's waterfall and the registry built.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// One run for every input: each input gets a fresh controller on a fresh object.
engine::Runtime& runtime() {
    static headless::HeadlessPlatform platform({.locale = "es_ES"});
    static engine::Runtime rt(platform.services(), {});
    return rt;
}

template <typename Orden>
void checkKind(const Orden& orden, const std::vector<ads::InUbicacion>& ubicaciones,
               std::size_t size, bool applied) {
    check(orden.size() == size && ubicaciones.size() == size);
    if (!applied) return;
    for (std::size_t i = 0; i < size; ++i) check(orden[i] == ubicaciones[i].orden);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ads::PubliController;
    engine::Runtime& rt = runtime();
    engine::ClassReset::resetAll();
    engine::GameObject* object = rt.world().createObject("PubliController");
    PubliController& c = *object->addComponent<PubliController>();
    c.ordenPorDefectoInters = {"Admob-Unity-Nuestra", "Nuestra"};
    c.inicializarVariablesPorDefecto();
    bool applied = c.applyAppConfig(std::string_view(reinterpret_cast<const char*>(data), size));

    check(PubliController::manejadoresRedes.has_value() == applied);
    checkKind(c.ordenBanners, PubliController::ubicacionesBanners, 1, applied);
    checkKind(c.ordenInters, PubliController::ubicacionesInters, 2, applied);
    checkKind(c.ordenIncentivados, PubliController::ubicacionesIncentivados, 1, applied);
    checkKind(c.ordenNativos, PubliController::ubicacionesNativos, 1, applied);
    for (const ads::InUbicacion& u : PubliController::ubicacionesInters)
        check(u.getIndiceUbicacion() >= -1);
    rt.world().destroy(object);
    rt.world().flushDestroyed();
    return 0;
}
