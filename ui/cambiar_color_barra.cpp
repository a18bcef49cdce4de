/*
 * Looks up the image beside it once, at start, and overwrites its colour; without one it logs an
 * error and stops.
 */
#include "ui/cambiar_color_barra.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/overlay/widgets.hpp"

namespace ui {

void cambiarColorBarra::start() {
    auto* image = gameObject().getComponent<engine::Image>();
    if (!image) {
        engine::Log::error("cambiarColorBarra on \"" + gameObject().name() + "\": no image");
        return;
    }
    image->color = kGreen;
}

}  // namespace ui
