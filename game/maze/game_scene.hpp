#pragma once

namespace engine {
class Runtime;
}

namespace game {

// "Game": one maze level. The ball with its controller, sounds and body; the follow camera and
// the map camera; the light; the overlay with the joystick, the mode buttons, the back button
// and the win sign. The maze itself is loaded by the ball's controller when the level starts.
void buildGameScene(engine::Runtime& rt);

}  // namespace game
