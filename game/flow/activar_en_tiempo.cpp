/*
 * Disables the listed buttons, waits in a coroutine, then enables them, unless a stored flag is
 * already nonzero.
 */
#include "game/flow/activar_en_tiempo.hpp"

#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/stored_settings.hpp"

namespace game {

void ActivarEnTiempo::start() {
    startRoutine(Activar(), "Activar");
}

engine::Routine ActivarEnTiempo::Activar() {
    auto& settings = runtime().settings();
    if (settings.getInt(keys::FirstTime, 0) != 0) co_return;
    for (auto& b : botones)
        if (b) b->interactable = false;
    co_await engine::waitSeconds(3);
    for (auto& b : botones)
        if (b) b->interactable = true;
    // Written after the wait, so a routine cut short leaves 0 and the next start locks again.
    settings.setInt(keys::FirstTime, 1);
    settings.flush();
}

}  // namespace game
