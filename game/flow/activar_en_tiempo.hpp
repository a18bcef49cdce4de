#pragma once
// A timed lock of a screen's buttons: on the first appearance of the screen in a run of the app,
// its buttons stay inert for 3 seconds.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/overlay/widgets.hpp"

namespace game {

class ActivarEnTiempo : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Button>> botones;

    void start() override;
    engine::Routine Activar();
};

}  // namespace game
