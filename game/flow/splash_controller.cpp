#include "game/flow/splash_controller.hpp"

#include "engine/core/runtime.hpp"
#include "game/flow/stored_settings.hpp"

namespace game {

void splashController::OnClick(int) {
    runtime().loadScene(scenes::Levels);
}

void splashController::OpenCloseSettingsPanel() {
    engine::GameObject* panel = engine::require(panelSettings.get(), "panelSettings");
    panel->setActive(!panel->activeSelf());
}

}  // namespace game
