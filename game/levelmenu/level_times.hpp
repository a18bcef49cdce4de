#pragma once
// What the level menu shows of a player's records: under each won level's number its best
// time, and in the button's corner a "watch best run" control where the run is kept, which plays
// it back in the level scene. It fills the buttons once the menu has built them.

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace game {

class LevelMenu;
class LevelRecords;

class LevelTimes : public engine::Component {
  public:
    engine::Ref<LevelMenu> menu;
    std::shared_ptr<LevelRecords> records;

    void update() override;

    // "Watch best run" on a level's button: ignored at the end of a drag, as a level's click is.
    void watchBestRun(int level);

  private:
    bool filled_ = false;
};

}  // namespace game
