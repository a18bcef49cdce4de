/*
 * Adds best times and replay controls to the level buttons that LevelMenu has built, and starts a
 * replay when one is pressed. The buttons are found by the names LevelMenu gives to unlocked
 * levels, so locked ones are passed over.
 */
#include "game/levelmenu/level_times.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/levelmenu/level_menu.hpp"
#include "game/maze/level_records.hpp"

namespace game {

void LevelTimes::update() {
    if (filled_ || !menu || !records) return;
    // Set before the work, so the buttons are filled once and no click action is added twice. They
    // must exist by this update, as there is no second pass.
    filled_ = true;
    engine::World& world = runtime().world();
    for (int n = 1; n <= menu->TOTALLEVELS; ++n) {
        engine::GameObject* button = world.find("level" + std::to_string(n));
        if (!button) continue;
        if (std::optional<int> best = records->best(n))
            if (engine::GameObject* label = button->findChild("Best"))
                if (auto* text = label->getComponent<engine::Text>())
                    text->text = formatLevelTime(*best);
        engine::GameObject* watch = button->findChild("VerMejor");
        // Without a kept run the control stays inactive, as the scene built it.
        if (!watch || !records->hasReplay(n)) continue;
        watch->setActive(true);
        if (auto* b = watch->getComponent<engine::Button>()) {
            engine::Ref<LevelTimes> self = this;
            b->addClickAction([self, n] {
                if (self) self->watchBestRun(n);
            });
        }
    }
}

void LevelTimes::watchBestRun(int level) {
    if (!records || (menu && menu->isMoving)) return;
    // The request is left with the records before the scene changes, so it is already in place
    // when the level scene loads.
    records->requestReplay(level);
    runtime().loadScene(scenes::Game);
}

}  // namespace game
