#pragma once
// The headless mixer: it counts what each clip was asked to play; a clip plays for its
// registered length (looping clips until stopped) on the game's clock.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio.hpp"

namespace headless {

class RecordingMixer : public engine::AudioMixer {
  public:
    engine::VoiceId play(const std::string& clip, float volume, bool loop) override;
    void stop(engine::VoiceId voice) override;
    void setVolume(engine::VoiceId voice, float volume) override {}
    bool playing(engine::VoiceId voice) const override;
    void advance(double seconds) override;

    void setClipLength(const std::string& clip, double seconds);
    std::size_t playCount(const std::string& clip) const;

  private:
    struct Voice {
        engine::VoiceId id;
        double endsAt;  // < 0: loops until stopped
    };
    double lengthOf(const std::string& clip) const;

    double now_ = 0;
    engine::VoiceId next_ = 1;
    std::vector<Voice> voices_;
    std::vector<std::pair<std::string, double>> lengths_;
    std::map<std::string, std::size_t, std::less<>> plays_;
};

}  // namespace headless
