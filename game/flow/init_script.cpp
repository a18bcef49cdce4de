/*
 * Resets a stored flag, then loads the next scene.
 */
#include "game/flow/init_script.hpp"

#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/stored_settings.hpp"

namespace game {

void initScript::start() {
    auto& rt = runtime();
    // A 1 kept from an earlier run would make ActivarEnTiempo skip its lock.
    rt.settings().setInt(keys::FirstTime, 0);
    rt.settings().flush();
    rt.loadScene(scenes::Splash);
}

}  // namespace game
