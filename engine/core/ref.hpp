#pragma once
// Non-owning references between components and objects. They read as none once the target's
// object has been destroyed, even if its slot has been reused since.

#include "engine/core/errors.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(T* target) { *this = target; }
    Ref& operator=(T* target) {
        ptr_ = target;
        world_ = target ? &owner(target).world() : nullptr;
        handle_ = target ? owner(target).handle() : ObjectHandle{};
        return *this;
    }

    T* get() const { return (ptr_ && world_ && world_->alive(handle_)) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    static GameObject& owner(T* t) {
        if constexpr (std::is_same_v<T, GameObject>)
            return *t;
        else
            return t->gameObject();
    }
    T* ptr_ = nullptr;
    World* world_ = nullptr;
    ObjectHandle handle_;
};

using ObjectRef = Ref<GameObject>;

}  // namespace engine
