/*
 * Pairs two object trees by position in parallel lists, root first; a lookup finds the source's
 * index and returns the copy's entry there.
 */
#include "ui/clone_map.hpp"

namespace ui {

CloneMap::CloneMap(const engine::GameObject& source, engine::GameObject& copy) {
    from_.push_back(&source);
    to_.push_back(&copy);
    for (engine::GameObject* o : source.descendants()) from_.push_back(o);
    for (engine::GameObject* o : copy.descendants()) to_.push_back(o);
    // Source objects without a counterpart map to null.
    to_.resize(from_.size(), nullptr);
}

engine::GameObject* CloneMap::object(const engine::GameObject* sourceObject) const {
    for (std::size_t i = 0; i < from_.size(); ++i)
        if (from_[i] == sourceObject) return to_[i];
    return const_cast<engine::GameObject*>(sourceObject);
}

}  // namespace ui
