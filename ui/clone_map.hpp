#pragma once
// Where each object of a template went in its copy. World::clone copies components member by
// member, so a reference a template's component holds to an object (or a component) of the
// template still points into the template; a copy's components ask this map for the matching
// object of the copy. Anything outside the template is left as it is.

#include <type_traits>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace ui {

class CloneMap {
  public:
    // `copy` must have been made from `source` by World::clone (same tree, same order).
    CloneMap(const engine::GameObject& source, engine::GameObject& copy);

    engine::GameObject* object(const engine::GameObject* sourceObject) const;

    template <typename T>
    engine::Ref<T> operator()(const engine::Ref<T>& ref) const {
        T* target = ref.get();
        if (!target) return {};
        if constexpr (std::is_same_v<T, engine::GameObject>) {
            return object(target);
        } else {
            // The same component on the matching object: the k-th of its type there.
            const engine::GameObject& owner = target->gameObject();
            engine::GameObject* mapped = object(&owner);
            if (mapped == &owner) return ref;
            std::vector<T*> mine = owner.getComponents<T>();
            std::vector<T*> theirs = mapped->getComponents<T>();
            for (std::size_t k = 0; k < mine.size() && k < theirs.size(); ++k)
                if (mine[k] == target) return theirs[k];
            return {};
        }
    }

  private:
    std::vector<const engine::GameObject*> from_;
    std::vector<engine::GameObject*> to_;
};

}  // namespace ui
