/*
 * Lists everything below an object by delegating to the engine's own walk.
 */
#include "game/levelmenu/helper.hpp"

#include "engine/core/game_object.hpp"

namespace game {

std::vector<engine::GameObject*> Helper::GetAllChilds(engine::GameObject& parent) {
    return parent.descendants();
}

}  // namespace game
