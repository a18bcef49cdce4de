#pragma once
// Routes touches to the overlay: a touch that goes down on a joystick drives it; one that goes
// down on an interactable button presses it, and clicks it if it comes up still over it; an
// image that blocks touches (a modal panel) keeps them from whatever it covers. The back key
// goes to the topmost BackKeyTarget first (back_key.hpp). Runs once per frame, after input is
// polled and before the components update.

#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Input;
class World;
class GameObject;

class EventSystem {
  public:
    void process(Input& input, World& world);
    // The topmost active object under `point` carrying a Button or Joystick, or none.
    static GameObject* hitTest(World& world, Vec2 point);

  private:
    struct Press {
        int fingerId;
        ObjectHandle target;
        bool joystick;
    };
    std::vector<Press> presses_;
};

}  // namespace engine
