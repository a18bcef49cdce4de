#pragma once
// A switch of the settings panel for one of the player's preferences, sound or music: its label
// and colour say the state, and a click flips it, saves it, and mutes or unmutes the run's
// channel at once.

#include <memory>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"

namespace game {

class PlayerPreferences;

class PreferenceSwitch : public engine::Component {
  public:
    std::shared_ptr<PlayerPreferences> preferences;
    engine::AudioChannel channel = engine::AudioChannel::Sound;
    std::string onLabel, offLabel;

    void start() override { show(); }
    void toggle();
    bool on() const;

  private:
    void show();
};

}  // namespace game
