/*
 * Recolours the dots from the menu's current page on each update, skipping dots whose image is
 * gone.
 */
#include "game/levelmenu/page_dots.hpp"

#include "game/levelmenu/level_menu.hpp"

namespace game {

void PageDots::update() {
    if (!menu) return;
    for (std::size_t k = 0; k < dots.size(); ++k)
        if (engine::Image* dot = dots[k].get()) dot->color = int(k) == menu->page ? current : other;
}

}  // namespace game
