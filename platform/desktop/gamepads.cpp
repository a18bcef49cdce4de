/*
 * Keeps a list of open SDL controllers in step with plug and unplug events, and answers each input
 * query by reading SDL's current state of those controllers. A pad enters the list only through
 * handle(), so its device events must reach it before the pad counts. The queries then walk the
 * list in the order the pads were opened.
 */
#include "platform/desktop/gamepads.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"

namespace desktop {

Gamepads::~Gamepads() {
    closeAll();
}

void Gamepads::closeAll() {
    // Emptying the list after closing makes a second call do nothing, so the destructor can follow
    // an explicit closeAll().
    for (const Open& p : pads_) SDL_GameControllerClose(p.controller);
    pads_.clear();
}

void Gamepads::add(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A pad announced twice keeps its one entry; remove() erases a single entry per id, so a
    // duplicate would stay behind with its controller open.
    if (std::any_of(pads_.begin(), pads_.end(), [id](const Open& p) { return p.id == id; })) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        engine::Log::warning(std::string("gamepad: cannot open a new pad: ") + SDL_GetError());
        return;
    }
    bool accel = SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) &&
                 SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
    pads_.push_back({c, id, accel});
    const char* name = SDL_GameControllerName(c);
    engine::Log::info(std::string("gamepad: connected \"") + (name ? name : "unnamed") + "\"" +
                      (accel ? " with a motion sensor" : ""));
}

void Gamepads::remove(SDL_JoystickID id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Open& p) { return p.id == id; });
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    engine::Log::info("gamepad: disconnected");
}

Gamepads::Event Gamepads::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // On arrival `which` is a device index, on removal an instance id; add() therefore
            // stores the instance id for remove() to find.
            add(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            remove(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) return Event::Back;
            break;
        default:
            break;
    }
    return Event::None;
}

engine::Vec2 Gamepads::stick() const {
    engine::Vec2 best;
    float bestLength = 0;
    for (const Open& p : pads_) {
        float x =
            float(SDL_GameControllerGetAxis(p.controller, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.0f;
        float y =
            -float(SDL_GameControllerGetAxis(p.controller, SDL_CONTROLLER_AXIS_LEFTY)) / 32767.0f;
        float l = std::sqrt(x * x + y * y);
        // SDL's y grows downwards, hence the sign flip above. An axis can read -32768, which
        // divides to about -1.00003, so the components are clamped. On equal pushes the earlier
        // pad wins.
        if (l > bestLength) {
            bestLength = l;
            best = {std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)};
        }
    }
    return best;
}

Gamepads::Pad Gamepads::dpad() const {
    Pad d;
    for (const Open& p : pads_) {
        auto held = [&](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(p.controller, b) != 0;
        };
        d.left |= held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        d.right |= held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        d.up |= held(SDL_CONTROLLER_BUTTON_DPAD_UP);
        d.down |= held(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }
    return d;
}

std::optional<engine::Vec3> Gamepads::accelerometer() const {
    for (const Open& p : pads_) {
        if (!p.accelerometer) continue;
        float data[3] = {0, 0, 0};
        // Zero means success; a pad whose read fails is passed over for the next one.
        if (SDL_GameControllerGetSensorData(p.controller, SDL_SENSOR_ACCEL, data, 3) == 0)
            return engine::Vec3{data[0], data[1], data[2]};
    }
    return std::nullopt;
}

}  // namespace desktop
