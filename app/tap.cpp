/*
 * Sends pointer 0 down and up at the centre of the control's OverlayRect; without that component
 * it sends nothing and answers false.
 */
#include "app/tap.hpp"

#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/runtime/runtime.hpp"

namespace app {

bool tapControl(engine::Runtime& rt, engine::GameObject& control) {
    auto* rect = control.getComponent<engine::OverlayRect>();
    if (!rect) return false;
    engine::Vec2 c = rect->screenCenter();
    rt.input().pointerDown(0, c);
    rt.input().pointerUp(0, c);
    return true;
}

}  // namespace app
