/*
 * Carries objects through creation, waking, enabling, starting, updating and destruction, running
 * component hooks through a wrapper that logs an exception and carries on. Objects sit in slots
 * addressed by index and generation, and bumping the generation at removal makes old handles
 * resolve to null. A component joins the update lists when it is registered, but the update passes
 * skip it until runStarts has marked it started. Destruction normally takes two steps: destroy
 * marks and queues, then flushDestroyed runs the last hooks, frees the objects and recycles their
 * slots.
 */
#include "engine/core/world.hpp"

#include <algorithm>
#include <exception>

#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {

// The world keeps references to the runtime and its time, so both must outlive it.
World::World(Runtime& runtime)
    : runtime_(runtime), time_(runtime.time()), routines_(runtime.time()) {}

World::~World() {
    // After an earlier explicit call the creation order is empty, so no hook runs a second time.
    destroyEverything();
}

// Works in two passes, hooks first and frees second, so an onDestroy can still reach objects whose
// own hooks have already run.
void World::destroyEverything() {
    routines_.stopEverything();
    // Tear down children before parents so onDestroy sees a consistent tree.
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) {
        Slot& s = slots_[*it];
        if (!s.object) continue;
        for (auto& c : s.object->components_) {
            disableComponent(c.get());
            invoke(c.get(), "onDestroy", [](Component* c) { c->onDestroy(); });
        }
    }
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) {
        Slot& s = slots_[*it];
        if (!s.object) continue;
        s.object.reset();
        ++s.generation;  // handles kept anywhere read as none from now on
        freeSlots_.push_back(*it);
    }
    // Released slots can skip the usual wait in flushDestroyed because the creation order is
    // emptied here too.
    freeSlots_.insert(freeSlots_.end(), releasedSlots_.begin(), releasedSlots_.end());
    releasedSlots_.clear();
    creationOrder_.clear();
    batch_.clear();
    pendingStart_.clear();
    updaters_.clear();
    fixedUpdaters_.clear();
    destroyQueue_.clear();
}

void World::logHookFailure(Component* c, const char* hookName, std::exception_ptr error) {
    Log::error(std::string(hookName) + " of a component on \"" + c->gameObject().name() +
               "\" failed: " + describe(error));
}

// A reused slot had its generation raised when its last object went. If slot 3 held generation 1,
// the new handle is {3, 2}, and a kept {3, 1} still reads as none.
GameObject* World::createObject(std::string name, GameObject* parent) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = std::uint32_t(slots_.size());
        // Growing the vector may move the slots, but the objects are held by pointer, so
        // GameObject addresses stay valid.
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    ObjectHandle handle{index, slot.generation};
    slot.object = std::make_unique<GameObject>(*this, handle, std::move(name));
    creationOrder_.push_back(index);
    GameObject* object = slot.object.get();
    if (parent) {
        object->parent_ = parent->handle_;
        parent->children_.push_back(handle);
    }
    if (batchDepth_ > 0) batch_.push_back(handle);
    return object;
}

GameObject* World::clone(const GameObject& source, GameObject* parent) {
    // The recursive calls for children nest inside this batch, so the copies wake only when the
    // outermost batch closes. With one child the depth goes 1, 2, 1, 0.
    beginBatch();
    GameObject* copy = createObject(source.name_, parent);
    copy->tag_ = source.tag_;
    copy->activeSelf_ = source.activeSelf_;
    copy->localPosition_ = source.localPosition_;
    copy->localRotation_ = source.localRotation_;
    copy->localScale_ = source.localScale_;
    for (const auto& c : source.components_) {
        auto dup = c->cloneComponent();
        if (!dup) continue;
        unsigned hooks = c->hooks_;
        copy->attach(std::move(dup), hooks);
    }
    for (ObjectHandle h : source.children_)
        if (GameObject* child = get(h)) clone(*child, copy);
    endBatch();
    return copy;
}

// Each call must match one beginBatch. The list is swapped out first because an awake may open a
// batch of its own, and handles are resolved one by one so that an object removed meanwhile is
// skipped.
void World::endBatch() {
    if (--batchDepth_ > 0) return;
    std::vector<ObjectHandle> woken;
    woken.swap(batch_);
    for (ObjectHandle h : woken)
        if (GameObject* o = get(h)) wakeObject(o);
}

// Inside a batch, or on an inactive object, the component is only listed here; endBatch or
// activationChanged wakes it later through wakeObject.
void World::registerComponent(Component* c, unsigned hooks) {
    c->hooks_ = hooks;
    c->awoken_ = c->started_ = c->enabledCalled_ = c->startQueued_ = false;
    if (hooks & Component::kUpdate) updaters_.push_back(c);
    if (hooks & Component::kFixedUpdate) fixedUpdaters_.push_back(c);
    GameObject& o = c->gameObject();
    if (batchDepth_ == 0 && o.activeInHierarchy()) {
        c->awoken_ = true;
        invoke(c, "awake", [](Component* c) { c->awake(); });
        // Activity is checked again because awake may have deactivated the object.
        if (c->enabled_ && o.activeInHierarchy()) enableComponent(c);
    }
}

void World::wakeObject(GameObject* object) {
    if (!object->activeInHierarchy() || object->destroyed()) return;
    // Index loop: awake may add components to its own object.
    for (std::size_t i = 0; i < object->components_.size(); ++i) {
        Component* c = object->components_[i].get();
        if (c->awoken_) continue;
        // Set before the hook runs, so a nested wake of the same object cannot call awake twice.
        c->awoken_ = true;
        invoke(c, "awake", [](Component* c) { c->awake(); });
        if (c->enabled_ && object->activeInHierarchy() && !object->destroyed()) enableComponent(c);
    }
}

// The enabledCalled_ flag pairs the hooks: onEnable is not repeated without an onDisable between,
// and disableComponent does nothing for a component that was not enabled.
void World::enableComponent(Component* c) {
    if (c->enabledCalled_) return;
    c->enabledCalled_ = true;
    // A component waits for its start only once it is enabled: the components of objects that
    // stay inactive (templates) cost the frame nothing.
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStart_.push_back(c);
    }
    invoke(c, "onEnable", [](Component* c) { c->onEnable(); });
}

void World::disableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    invoke(c, "onDisable", [](Component* c) { c->onDisable(); });
}

void World::activationChanged(GameObject* object, bool nowActive) {
    // The subtree is gathered up front, so hooks that add or move children do not disturb the
    // walk.
    std::vector<GameObject*> subtree{object};
    for (GameObject* d : object->descendants()) subtree.push_back(d);
    for (GameObject* o : subtree) {
        if (nowActive) {
            // An object that is switched off itself, or sits under another inactive ancestor,
            // stays asleep.
            if (!o->activeInHierarchy()) continue;
            // Components never woken (created inactive) wake now.
            bool anyAsleep = std::any_of(o->components_.begin(), o->components_.end(),
                                         [](auto& c) { return !c->awoken_; });
            if (anyAsleep) wakeObject(o);
            for (auto& c : o->components_)
                if (c->awoken_ && c->enabled_) enableComponent(c.get());
        } else {
            for (auto& c : o->components_) {
                disableComponent(c.get());
                routines_.stopAllOf(c.get());
            }
        }
    }
}

// Only the top object is queued, as removeNow takes the subtree with it. Marking the descendants
// makes a later destroy of one of them return early.
void World::destroy(GameObject* object) {
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    destroyQueue_.push_back(object->handle_);
    for (GameObject* d : object->descendants()) d->destroyRequested_ = true;
}

GameObject* World::get(ObjectHandle h) const {
    if (h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return (s.object && s.generation == h.generation) ? s.object.get() : nullptr;
}

GameObject* World::find(std::string_view name) const {
    GameObject* found = nullptr;
    forEachInCreationOrder([&](GameObject* o) {
        if (o->name_ == name && o->activeInHierarchy()) found = o;
        return found == nullptr;
    });
    return found;
}

GameObject* World::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachInCreationOrder([&](GameObject* o) {
        if (o->tag_ == tag && o->activeInHierarchy()) found = o;
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    forEachInCreationOrder([&](GameObject* o) {
        if (o->parent_.isNone()) out.push_back(o);
        return true;
    });
    return out;
}

void World::setSurviveSceneLoads(GameObject* object) {
    // Only whole trees carry over; a child goes with its root.
    while (object->parent()) object = object->parent();
    object->surviveSceneLoads_ = true;
}

void World::runStarts() {
    if (pendingStart_.empty()) return;
    // Components enabled by a start wait for the next frame's pass.
    std::vector<Component*> due;
    due.swap(pendingStart_);
    for (Component* c : due) {
        if (!c) continue;
        if (!c->isActiveAndEnabled()) {
            c->startQueued_ = false;  // queued again when it is enabled again
            continue;
        }
        // Set even without a start hook, because the update passes require it, and before the
        // call, so a start that throws still leaves the component updating.
        c->started_ = true;
        if (c->hooks_ & Component::kStart) invoke(c, "start", [](Component* c) { c->start(); });
    }
}

void World::runUpdates() {
    // The count is fixed up front, so components added during the pass wait for the next one.
    // Indices survive the list growing but not shrinking, so flushDestroyed and clearScene must
    // not be called from an update.
    const std::size_t n = updaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        if (c && c->started_ && c->isActiveAndEnabled())
            invoke(c, "update", [](Component* c) { c->update(); });
    }
}

void World::runFixedUpdates() {
    const std::size_t n = fixedUpdaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = fixedUpdaters_[i];
        if (c && c->started_ && c->isActiveAndEnabled())
            invoke(c, "fixedUpdate", [](Component* c) { c->fixedUpdate(); });
    }
}

void World::removeNow(GameObject* object) {
    // Children first, so each object's onDestroy still finds its parent.
    while (!object->children_.empty()) {
        // The recursive call erases the child from this list, which is what ends the loop; a stale
        // handle is popped by hand.
        GameObject* child = get(object->children_.back());
        if (!child) {
            object->children_.pop_back();
            continue;
        }
        removeNow(child);
    }
    for (auto& c : object->components_) {
        Component* raw = c.get();
        if (object->activeInHierarchy()) disableComponent(raw);
        routines_.stopAllOf(raw);
        invoke(raw, "onDestroy", [](Component* c) { c->onDestroy(); });
        auto drop = [raw](std::vector<Component*>& list) {
            // Entries are nulled, not erased, and flushDestroyed compacts the lists once after the
            // whole queue.
            for (auto& p : list)
                if (p == raw) p = nullptr;
        };
        drop(updaters_);
        drop(fixedUpdaters_);
        drop(pendingStart_);
    }
    listsDirty_ = true;
    if (GameObject* p = object->parent()) {
        auto& siblings = p->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object->handle_),
                       siblings.end());
    }
    Slot& slot = slots_[object->handle_.index];
    // Copied out because the handle lives in the object freed on the next line.
    std::uint32_t index = object->handle_.index;
    slot.object.reset();
    ++slot.generation;
    // Not yet free: reuse now would put the index in the creation order twice, and walks would
    // visit the new object twice.
    releasedSlots_.push_back(index);
}

void World::flushDestroyed() {
    if (destroyQueue_.empty() && !listsDirty_) return;
    // An onDestroy may call destroy again, so rounds repeat until the queue stays empty. A handle
    // whose object already went with its parent resolves to null and is skipped.
    while (!destroyQueue_.empty()) {
        std::vector<ObjectHandle> queue;
        queue.swap(destroyQueue_);
        for (ObjectHandle h : queue)
            if (GameObject* o = get(h)) removeNow(o);
    }
    auto compact = [](std::vector<Component*>& list) {
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    };
    compact(updaters_);
    compact(fixedUpdaters_);
    compact(pendingStart_);
    // Removal keeps the remaining order, so lookups still meet the oldest object first.
    creationOrder_.erase(std::remove_if(creationOrder_.begin(), creationOrder_.end(),
                                        [this](std::uint32_t i) { return !slots_[i].object; }),
                         creationOrder_.end());
    listsDirty_ = false;
    // Slots are reused only after the creation order no longer lists them.
    freeSlots_.insert(freeSlots_.end(), releasedSlots_.begin(), releasedSlots_.end());
    releasedSlots_.clear();
}

// Children go with their roots. The flush also removes anything queued earlier, including a
// surviving root that was destroyed explicitly.
void World::clearScene() {
    for (GameObject* root : roots())
        if (!root->surviveSceneLoads_) destroy(root);
    flushDestroyed();
}

}  // namespace engine
