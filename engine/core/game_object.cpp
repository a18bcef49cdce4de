/*
 * Keeps the scene tree, its transforms and its active flags. Parent and child links are handles
 * looked up in the World at each use, and a lookup that gives null is skipped. Only local
 * transforms are stored; world values are worked out on each query by walking up the parents. A
 * change to a local value runs markTransformChanged over the whole subtree, and a change of
 * effective activity is passed to the World.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace {

// a / b, or 0 where b is 0 (a zero scale has no inverse).
float safeDiv(float a, float b) {
    return b != 0 ? a / b : 0.0f;
}

// The object's transform in the world, composed from the root down.
Transform worldTransform(const GameObject& o) {
    const Transform local{o.localPosition(), o.localRotation(), o.localScale()};
    const GameObject* p = o.parent();
    return p ? compose(worldTransform(*p), local) : local;
}

}  // namespace

GameObject::GameObject(World& world, ObjectHandle handle, std::string name)
    : world_(world), handle_(handle), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent())
        if (!o->activeSelf_) return false;
    return true;
}

// The World hears only of a flip in the effective state. Under an inactive parent, switching this
// object on changes its own flag, but activeInHierarchy() is false before and after, so nothing is
// reported.
void GameObject::setActive(bool active) {
    if (active == activeSelf_) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) world_.activationChanged(this, nowActive);
}

GameObject* GameObject::parent() const {
    return world_.get(parent_);
}

void GameObject::setParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent()) return;
    for (GameObject* p = newParent; p; p = p->parent())
        if (p == this) return;  // never make a cycle
    // World values and activity are read before the links change, because each of them walks up
    // through the parent that is about to be replaced.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool wasActive = activeInHierarchy();
    if (GameObject* old = parent()) {
        auto& siblings = old->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), handle_), siblings.end());
    }
    parent_ = newParent ? newParent->handle_ : ObjectHandle{};
    if (newParent) newParent->children_.push_back(handle_);
    if (keepWorld) {
        Quat parentRot = newParent ? newParent->rotation() : Quat{};
        Vec3 parentScale = newParent ? newParent->lossyScale() : Vec3{1, 1, 1};
        // Solves parent * local = world for the new parent: a world scale of 6 under a parent
        // scale of 2 gives a local scale of 3. An axis on which the parent's scale is 0 gets 0.
        localRotation_ = parentRot.inverse() * worldRot;
        localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
        // Needs parent_ to be the new parent already, since setPosition converts through parent().
        setPosition(worldPos);
    }
    // Without keepWorld this is the only notice of the move. With it, setPosition has already
    // given one, so the version rises by two.
    markTransformChanged();
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) world_.activationChanged(this, nowActive);
}

GameObject* GameObject::child(std::size_t index) const {
    return index < children_.size() ? world_.get(children_[index]) : nullptr;
}

// For "a/b" the first turn looks for "a" and cuts the path to "b"; the second finds no slash and
// returns its match or null. Among children of the same name the first wins, and there is no going
// back: if the first "a" has no "b", a second "a" is not tried.
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (at) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (ObjectHandle h : at->children_) {
            GameObject* c = world_.get(h);
            if (c && c->name_ == part) {
                next = c;
                break;
            }
        }
        if (slash == std::string_view::npos) return const_cast<GameObject*>(next);
        at = next;
        path = path.substr(slash + 1);
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::descendants() const {
    std::vector<GameObject*> out;
    // Explicit stack keeps pre-order without recursion.
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        if (o != this) out.push_back(const_cast<GameObject*>(o));
        // Children are pushed last to first so that the first is popped first: with children A and
        // B, A and everything below it come out before B.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            if (GameObject* c = world_.get(*it)) stack.push_back(c);
    }
    return out;
}

void GameObject::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markTransformChanged();
}
void GameObject::setLocalRotation(const Quat& q) {
    localRotation_ = q;
    markTransformChanged();
}
void GameObject::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markTransformChanged();
}

Vec3 GameObject::position() const {
    return worldTransform(*this).position;
}

// Rotation and scale compose as in worldTransform, but alone: they never depend on positions,
// and asking for them is common enough (every physics body) to skip the rest.
Quat GameObject::rotation() const {
    const GameObject* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

Vec3 GameObject::lossyScale() const {
    const GameObject* p = parent();
    return p ? p->lossyScale().scaled(localScale_) : localScale_;
}

// Undoes the parent's transform in reverse order: position, then rotation, then scale. With an
// unrotated parent at x = 10 and scale 2, world x = 16 becomes (16 - 10) / 2 = 3 locally.
void GameObject::setPosition(const Vec3& worldPosition) {
    const GameObject* p = parent();
    if (!p) {
        setLocalPosition(worldPosition);
        return;
    }
    Vec3 s = p->lossyScale();
    Vec3 local = p->rotation().inverse().rotate(worldPosition - p->position());
    setLocalPosition({safeDiv(local.x, s.x), safeDiv(local.y, s.y), safeDiv(local.z, s.z)});
}

void GameObject::setRotation(const Quat& worldRotation) {
    const GameObject* p = parent();
    setLocalRotation(p ? p->rotation().inverse() * worldRotation : worldRotation);
}

void GameObject::lookAt(const Vec3& worldTarget, const Vec3& up) {
    Vec3 forward = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (forward.length() < 1e-6f) return;
    setRotation(Quat::lookRotation(forward, up));
}

std::uint64_t GameObject::transformVersion() const {
    return transformVersion_;
}

// An object's own listener is called before its children are marked, so during that call the
// children still have their old versions. The cost grows with the size of the subtree.
void GameObject::markTransformChanged() {
    ++transformVersion_;
    if (transformListener_) transformListener_->transformChanged(*this);
    for (ObjectHandle h : children_)
        if (GameObject* c = world_.get(h)) c->markTransformChanged();
}

void GameObject::attach(std::unique_ptr<Component> c, unsigned hooks) {
    Component* raw = c.get();
    // Set before registration, so the component already knows its object when the World receives
    // it. `raw` stays valid after the move because only the owning pointer changes place.
    raw->object_ = this;
    components_.push_back(std::move(c));
    world_.registerComponent(raw, hooks);
}

}  // namespace engine
