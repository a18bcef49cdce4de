#pragma once
// The record a level button carries: its level number and its button.

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/overlay/widgets.hpp"

namespace game {

class BotonNivel : public engine::Cloneable<BotonNivel> {
  public:
    int level = 0;
    engine::Ref<engine::Button> button;
};

}  // namespace game
