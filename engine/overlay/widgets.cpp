#include "engine/overlay/widgets.hpp"

#include "engine/core/game_object.hpp"

namespace engine {

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // A click action may destroy or rebuild this button: run a copy.
    auto actions = actions_;
    for (auto& a : actions) a();
}

}  // namespace engine
