#pragma once
// Answers the back key for what is on screen. In the frame the key goes down, the topmost
// active target takes it (canvases by sort order, then in draw order: what is drawn last is on
// top) and runs its action, and the rest of the game no longer sees the key that frame. So a
// dialog, a popup or a full-screen ad over a screen closes first, and a screen's own back rule
// (or a component reading Input::backKeyDown()) acts only when nothing covers it.

#include <functional>

#include "engine/core/component.hpp"

namespace engine {

class World;

class BackKeyTarget : public Cloneable<BackKeyTarget> {
  public:
    std::function<void()> action;
};

// The topmost active and enabled target, or none.
BackKeyTarget* topBackKeyTarget(World& world);

}  // namespace engine
