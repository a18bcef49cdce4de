#pragma once

namespace engine {
class Runtime;
}

namespace game {

// "Levels": the menu object "CanvasNiveles" with its background, the page strip "mainContainer"
// holding the first page container and, inside it, the inactive level button template; the
// page buttons, the back and continue controls, and the swipe input.
void buildLevelsScene(engine::Runtime& rt);

}  // namespace game
