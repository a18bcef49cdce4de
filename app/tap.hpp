#pragma once
// A tap on a control of the overlay, as a finger gives one: down and up at its centre.

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace app {

// The input shows the finger going down, then up in the next frame. False when the control has
// no place on the screen.
bool tapControl(engine::Runtime& rt, engine::GameObject& control);

}  // namespace app
