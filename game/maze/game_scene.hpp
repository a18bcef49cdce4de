#pragma once

#include <memory>

namespace engine {
class Runtime;
}

namespace game {

class LevelRecords;

// "Game": one maze level. The ball with its controller, sounds and body; the follow camera and
// the map camera; the light; the overlay with the joystick, the mode buttons, the back button
// and the win sign, the level's clock and the card that shows the time at a win. The maze itself
// is loaded by the ball's controller when the level starts. Without `records` no best time or
// run is kept.
void buildGameScene(engine::Runtime& rt, std::shared_ptr<LevelRecords> records = nullptr);

}  // namespace game
