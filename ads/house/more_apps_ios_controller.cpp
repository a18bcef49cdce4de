/*
 * Keeps a class-wide list of button objects: each component adds its own object in start() and
 * takes it out in onDestroy().
 */
#include "ads/house/more_apps_ios_controller.hpp"

#include <algorithm>

#include "engine/runtime/runtime.hpp"

namespace ads {

std::vector<engine::ObjectRef> MoreAppsIOSController::listaBotonesMoreapps;

namespace {
const engine::ClassReset gResetMoreApps([] {
    MoreAppsIOSController::listaBotonesMoreapps.clear();
});
}  // namespace

void MoreAppsIOSController::start() {
    listaBotonesMoreapps.emplace_back(&gameObject());
}

void MoreAppsIOSController::onDestroy() {
    engine::GameObject* mine = &gameObject();
    // Entries whose object has already gone are dropped in the same pass.
    std::erase_if(listaBotonesMoreapps,
                  [mine](const engine::ObjectRef& r) { return r.get() == mine || !r.get(); });
}

void MoreAppsIOSController::activarBotones() {
    for (engine::ObjectRef& r : listaBotonesMoreapps)
        if (engine::GameObject* o = r.get()) o->setActive(true);
}

}  // namespace ads
