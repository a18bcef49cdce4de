#pragma once
// Scene objects: a name, a tag, an active flag, a transform, ordered children and components.
// Objects live in the World; code holds them by raw pointer only within a callback, and by
// ObjectHandle (or Ref<T>) across frames.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace engine {

class World;
class GameObject;

// Hears of every change of an object's world transform, its own or an ancestor's. Physics
// listens on the objects that have bodies, so a body is placed again only when game code has
// moved it and a step visits no body that stayed where it was.
class TransformListener {
  public:
    virtual void transformChanged(GameObject& object) = 0;

  protected:
    ~TransformListener() = default;
};

class GameObject {
  public:
    GameObject(World& world, ObjectHandle handle, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    ObjectHandle handle() const { return handle_; }
    World& world() const { return world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // Active flags: activeSelf is this object's own switch; activeInHierarchy also needs every
    // ancestor active. Deactivating disables the components and stops their routines.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    bool destroyed() const { return destroyRequested_; }

    // Hierarchy.
    GameObject* parent() const;
    // Reparents; with keepWorld the world position, rotation and scale stay as they are.
    void setParent(GameObject* parent, bool keepWorld = true);
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t index) const;
    // A direct child by name; "a/b" walks down a path of names.
    GameObject* findChild(std::string_view path) const;
    // Depth-first pre-order list of all descendants (not this object).
    std::vector<GameObject*> descendants() const;

    // Transform, local to the parent.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& worldPosition);
    void setRotation(const Quat& worldRotation);
    void translate(const Vec3& localDelta) { setLocalPosition(localPosition_ + localDelta); }
    void lookAt(const Vec3& worldTarget, const Vec3& up = {0, 1, 0});
    // Bumped on every change of this object's or an ancestor's transform; the renderer uses it
    // to notice that cached geometry moved.
    std::uint64_t transformVersion() const;
    // One listener per object (the physics of its runtime), or none.
    void setTransformListener(TransformListener* listener) { transformListener_ = listener; }

    // Components.
    template <typename T, typename... Args>
    T* addComponent(Args&&... args);
    template <typename T>
    T* getComponent() const;
    template <typename T>
    std::vector<T*> getComponents() const;
    template <typename T>
    T* getComponentInChildren() const;  // this object first, then descendants in pre-order
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class World;
    void attach(std::unique_ptr<Component> c, unsigned hooks);
    void markTransformChanged();

    World& world_;
    ObjectHandle handle_;
    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    bool surviveSceneLoads_ = false;
    ObjectHandle parent_;
    std::vector<ObjectHandle> children_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    std::uint64_t transformVersion_ = 0;
    TransformListener* transformListener_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// Which engine hooks a component type overrides, worked out at compile time so the per-frame
// loops only visit components that have something to do.
template <typename T>
constexpr unsigned hooksOf() {
    unsigned h = 0;
    if (!std::is_same_v<decltype(&T::update), void (Component::*)()>) h |= Component::kUpdate;
    if (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>)
        h |= Component::kFixedUpdate;
    if (!std::is_same_v<decltype(&T::start), void (Component::*)()>) h |= Component::kStart;
    return h;
}

template <typename T, typename... Args>
T* GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c), hooksOf<T>());
    return raw;
}

template <typename T>
T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T>
T* GameObject::getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (GameObject* d : descendants())
        if (auto* t = d->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine
