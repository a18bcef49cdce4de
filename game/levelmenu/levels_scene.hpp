#pragma once

#include <memory>

namespace engine {
class Runtime;
}

namespace game {

class LevelRecords;

// "Levels": the menu object "CanvasNiveles" with its background, the page strip "mainContainer"
// holding the first page container and, inside it, the inactive level button template; the
// page buttons and dots, the back and continue controls, and the swipe input. With `records`,
// won levels show their best time and offer their best run.
void buildLevelsScene(engine::Runtime& rt, std::shared_ptr<LevelRecords> records = nullptr);

}  // namespace game
