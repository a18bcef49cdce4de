#pragma once
// Turns the first touch on the screen into drags and releases of the level pages: while the
// finger moves the pages move with it, and when it lifts a release force computed from the whole
// gesture lets the menu settle on a page.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "game/levelmenu/level_menu.hpp"

namespace game {

class SwipeHandler : public engine::Component {
  public:
    bool handleSwipes = true;
    float maxForce = 15;
    engine::Vec3 finalPosition;
    engine::Vec3 startpos, endpos, oldpos;
    float length = 0;
    float startTime = 0;
    engine::Ref<LevelMenu> levelMenu;

    void start() override;
    void update() override;
};

}  // namespace game
