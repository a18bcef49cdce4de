#pragma once
// The first scene's bootstrap: marks the timed button lock as not yet run in this run of the app,
// then opens the main menu.

#include "engine/core/component.hpp"

namespace game {

class initScript : public engine::Component {
  public:
    void start() override;
};

}  // namespace game
