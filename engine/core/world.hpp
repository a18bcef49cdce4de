#pragma once
// The World holds every live object and drives their lifecycle: creation and waking, the
// per-frame update lists, deferred destruction and the routines they own. Objects are kept in
// slots with generations, so handles to destroyed objects read as none. A world belongs to one
// Runtime, through which its objects' components reach every service.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"

namespace engine {

class Runtime;

class World {
  public:
    explicit World(Runtime& runtime);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A new root object (or child of `parent`), active. Its components wake when added, or at
    // the end of the current build batch if one is open.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Copies `source` with its whole subtree and the components that can be copied.
    GameObject* clone(const GameObject& source, GameObject* parent = nullptr);
    // Marks the object and its subtree; they go at the end of the frame.
    void destroy(GameObject* object);

    // Objects created between begin and end wake together at the end, after all of them have
    // been set up (scene building, template instancing).
    void beginBatch() { ++batchDepth_; }
    void endBatch();

    GameObject* get(ObjectHandle handle) const;
    bool alive(ObjectHandle handle) const { return get(handle) != nullptr; }

    // Lookups over active objects, in creation order.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> roots() const;
    template <typename T>
    T* findComponent() const;  // first on an active object
    template <typename T>
    std::vector<T*> findComponents(bool includeInactive = false) const;

    void setSurviveSceneLoads(GameObject* object);

    // Frame phases, called by the runtime in frame order.
    void runStarts();
    void runUpdates();
    void runFixedUpdates();
    void flushDestroyed();
    // Destroys every object not marked to survive (a scene change). Immediate.
    void clearScene();
    // The end of the run: stops every routine and destroys every object at once, children
    // before parents. The runtime calls it while its services are all still there.
    void destroyEverything();

    RoutineScheduler& routines() { return routines_; }
    Runtime& runtime() const { return runtime_; }
    const Time& time() const { return time_; }

    // Runs one engine callback; an exception aborts only that callback and is logged.
    static void invoke(Component* c, const char* hookName, void (*call)(Component*)) {
        guarded(c, hookName, [&] { call(c); });
    }
    template <typename F>
    static void guarded(Component* c, const char* hookName, F&& f) {
        try {
            f();
        } catch (...) {
            logHookFailure(c, hookName, std::current_exception());
        }
    }
    static void logHookFailure(Component* c, const char* hookName, std::exception_ptr error);

  private:
    friend class GameObject;
    friend class Component;
    struct Slot {
        std::uint32_t generation = 1;
        std::unique_ptr<GameObject> object;
    };

    void registerComponent(Component* c, unsigned hooks);
    void wakeObject(GameObject* object);
    void activationChanged(GameObject* object, bool nowActive);
    void disableComponent(Component* c);
    void enableComponent(Component* c);
    void removeNow(GameObject* object);
    template <typename Fn>
    void forEachInCreationOrder(Fn&& fn) const;

    Runtime& runtime_;
    const Time& time_;
    RoutineScheduler routines_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> releasedSlots_;
    std::vector<std::uint32_t> creationOrder_;  // slot indices, oldest first
    int batchDepth_ = 0;
    std::vector<ObjectHandle> batch_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> updaters_;
    std::vector<Component*> fixedUpdaters_;
    std::vector<ObjectHandle> destroyQueue_;
    bool listsDirty_ = false;
};

template <typename Fn>
void World::forEachInCreationOrder(Fn&& fn) const {
    for (std::uint32_t index : creationOrder_) {
        const Slot& s = slots_[index];
        if (s.object && !s.object->destroyed()) {
            if (!fn(s.object.get())) return;
        }
    }
}

template <typename T>
T* World::findComponent() const {
    T* found = nullptr;
    forEachInCreationOrder([&](GameObject* o) {
        if (!o->activeInHierarchy()) return true;
        found = o->getComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <typename T>
std::vector<T*> World::findComponents(bool includeInactive) const {
    std::vector<T*> out;
    forEachInCreationOrder([&](GameObject* o) {
        if (includeInactive || o->activeInHierarchy())
            for (T* t : o->getComponents<T>()) out.push_back(t);
        return true;
    });
    return out;
}

}  // namespace engine
