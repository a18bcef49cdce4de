#pragma once
// Components give objects behaviour. The engine calls the hooks below; a component overrides
// only those it needs. Lifecycle: awake (once, when the object first becomes active), onEnable /
// onDisable (each time the component becomes enabled and active, or stops being so), start
// (once, before the first update), update (every frame), fixedUpdate (every physics step),
// onContactBegan / onTriggerEntered (after a physics step), onDestroy.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/routine.hpp"

namespace engine {

class GameObject;
class Collider;
class Runtime;

struct Contact {
    GameObject* other = nullptr;  // the object touched
    Collider* otherCollider = nullptr;
};

class Component {
  public:
    enum Hook : unsigned { kUpdate = 1, kFixedUpdate = 2, kStart = 4 };

    virtual ~Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void onContactBegan(const Contact&) {}
    virtual void onTriggerEntered(Collider&) {}
    virtual void onDestroy() {}

    // A copy for World::clone; components that cannot be copied return none and are left out.
    virtual std::unique_ptr<Component> cloneComponent() const { return nullptr; }

    GameObject& gameObject() const { return *object_; }
    // The run this component's object lives in: its services, scenes and clock.
    Runtime& runtime() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Routines owned by this component. They stop when the object is deactivated or destroyed,
    // not when the component is disabled.
    RoutineHandle startRoutine(Routine routine, std::string name = {});
    void stopRoutine(RoutineHandle handle);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();

  protected:
    Component() = default;
    Component(const Component& o) : enabled_(o.enabled_), hooks_(o.hooks_) {}
    Component& operator=(const Component&) = delete;

  private:
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
    bool startQueued_ = false;    // waiting in the world's start list
    unsigned hooks_ = 0;
};

// Base for components that World::clone may copy member by member (the copy starts unattached,
// not awoken and not started).
template <typename T>
class Cloneable : public Component {
  public:
    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

}  // namespace engine
