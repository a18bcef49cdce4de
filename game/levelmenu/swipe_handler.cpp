/*
 * Turns touch 0 into calls on the LevelMenu that start() finds on CanvasNiveles. Began resets the
 * gesture, Moved passes the step since oldpos to move(), and Ended passes a force worked out from
 * the whole stroke to swipePage(). Screen x and y are kept as x and z of a Vec3.
 */
#include "game/levelmenu/swipe_handler.hpp"

#include <algorithm>
#include <string>

#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

using engine::TouchPhase;
using engine::Vec3;

void SwipeHandler::start() {
    engine::GameObject* menu = runtime().world().find("CanvasNiveles");
    levelMenu = engine::require(menu, "CanvasNiveles")->getComponent<LevelMenu>();
}

void SwipeHandler::update() {
    auto& rt = runtime();
    const auto& input = rt.input();
    if (input.touchCount() == 0) return;
    const engine::Touch& touch = input.touch(0);
    const Vec3 c{touch.position.x, 0, touch.position.y};
    const float frameTime = rt.time().delta();
    const float now = float(rt.time().time);
    LevelMenu* menu = levelMenu.get();

    switch (touch.phase) {
        case TouchPhase::Began:
            startTime = now;
            finalPosition = {};
            length = 0;
            startpos = oldpos = c;
            break;
        case TouchPhase::Moved:
            if (handleSwipes && c.x != oldpos.x && menu) {
                Vec3 d = c - oldpos;
                float s = d.length() * frameTime;
                // The length counts vertical travel too, but only d.x gives the sign. A step of 10
                // to the right in a 0.02 s frame gives s = 0.2, v = -0.04 and move(8).
                float v = (d.x < 0 ? s : -s) * 0.2f;
                menu->move(v * -200);
                menu->debugtext(std::to_string(v));
            }
            oldpos = c;
            break;
        case TouchPhase::Cancelled:
            if (menu) menu->swipePage(15);
            break;
        case TouchPhase::Stationary:
            break;
        case TouchPhase::Ended: {
            endpos = c;
            finalPosition = endpos - startpos;
            // Signed like the stroke's x: 300 to the left with a 0.02 s last frame gives -2.1, and
            // over 0.3 s a force of -7.
            length =
                (finalPosition.x < 0 ? -1.0f : 1.0f) * finalPosition.length() * frameTime * 0.35f;
            float elapsed = now - startTime;
            // No time at all between down and up: a flick whatever the movement.
            float force = elapsed > 0 ? length / elapsed : (length < 0 ? -maxForce : maxForce);
            // std::clamp needs maxForce to be zero or more.
            force = std::clamp(force, -maxForce, maxForce);
            if (menu) menu->swipePage(force);
            break;
        }
    }
}

}  // namespace game
