#include "game/flow/splash_controller.hpp"

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/flow/stored_settings.hpp"

namespace game {

void splashController::start() {
    if (ads::PubliController* live = ads::PubliController::publiController)
        live->cargarIncentivado();
    else
        engine::Log::error("aaa PubliController-300: No hay ningún PubliController activo");
}

void splashController::OnClick(int) {
    runtime().loadScene(scenes::Levels);
}

void splashController::OpenCloseSettingsPanel() {
    engine::GameObject* panel = engine::require(panelSettings.get(), "panelSettings");
    panel->setActive(!panel->activeSelf());
}

}  // namespace game
