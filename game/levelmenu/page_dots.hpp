#pragma once
// The dots under the level pages, one a page: the page on show is the bright one.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/overlay/widgets.hpp"

namespace game {

class LevelMenu;

class PageDots : public engine::Component {
  public:
    engine::Ref<LevelMenu> menu;
    std::vector<engine::Ref<engine::Image>> dots;
    engine::Color current{1, 1, 1, 1};
    engine::Color other{1, 1, 1, 0.35f};

    void update() override;
};

}  // namespace game
