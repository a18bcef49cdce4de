#pragma once
// A page of 3 x 3 level buttons: places a button into the first empty slot, scales it to fit the
// slots, and recomputes the paddings of the rows and of the page so that three buttons sit
// evenly in each direction.

#include <array>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "game/levelmenu/boton_nivel.hpp"

namespace game {

class Page : public engine::Component {
  public:
    std::vector<engine::ObjectRef> panels;  // rows, each with a horizontal layout
    std::vector<engine::ObjectRef> items;   // slots, in filling order
    std::array<engine::Ref<BotonNivel>, 9> levelButtons;

    void AddItemToPanel(BotonNivel* level, engine::Vec2 newPos);
    void RecalculatePaddings();

    engine::Routine CalculateScale(engine::Ref<BotonNivel> level, float delay);
    engine::Routine RecalculatePaddingsHorizontal(float delay);
    engine::Routine RecalculatePaddingsVertical(float delay);
};

}  // namespace game
