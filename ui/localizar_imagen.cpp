/*
 * Chooses between two picture names once, at start, and writes the choice to the image component,
 * so a language change after that is not picked up.
 */
#include "ui/localizar_imagen.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/input/locale.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/runtime/runtime.hpp"

namespace ui {

void LocalizarImagen::start() {
    auto* image = gameObject().getComponent<engine::Image>();
    // Without an image there is nothing to write to, so both names go unused.
    if (!image) {
        engine::Log::error("LocalizarImagen on \"" + gameObject().name() + "\": no image");
        return;
    }
    const bool spanish =
        engine::systemLanguage(runtime().device().locale()) == engine::SystemLanguage::Spanish;
    image->picture = spanish ? imEsp : imIng;
}

}  // namespace ui
