#pragma once

#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class Helper {
  public:
    // Every descendant of `parent` (not `parent` itself), depth first: each child, then that
    // child's own descendants, then the next child.
    static std::vector<engine::GameObject*> GetAllChilds(engine::GameObject& parent);
};

}  // namespace game
