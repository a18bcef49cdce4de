/*
 * Passes a component's enable changes and routine calls on to the world of the object it is
 * attached to.
 */
#include "engine/core/component.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    World& w = object_->world();
    // On an inactive object only the flag changes; no enable or disable call reaches the world.
    if (!object_->activeInHierarchy()) return;
    if (enabled)
        w.enableComponent(this);
    else
        w.disableComponent(this);
}

Runtime& Component::runtime() const {
    return object_->world().runtime();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && !object_->destroyed() && object_->activeInHierarchy();
}

RoutineHandle Component::startRoutine(Routine routine, std::string name) {
    // With no object, or a destroyed or inactive one, the routine is dropped and the handle is
    // empty; enabled_ is not tested, so a disabled component can still start one.
    if (!object_ || object_->destroyed() || !object_->activeInHierarchy()) return {};
    return object_->world().routines().start(this, std::move(routine), std::move(name));
}

void Component::stopRoutine(RoutineHandle handle) {
    object_->world().routines().stop(handle);
}

void Component::stopRoutine(std::string_view name) {
    object_->world().routines().stop(this, name);
}

void Component::stopAllRoutines() {
    object_->world().routines().stopAllOf(this);
}

}  // namespace engine
