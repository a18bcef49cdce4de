#pragma once
// Audio sources play named clips through the platform's mixer. The mixer is an interface: the
// desktop backend plays real sound, the headless one records what was asked of it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

using VoiceId = std::uint32_t;

class AudioMixer {
  public:
    virtual ~AudioMixer() = default;
    // Starts `clip` at `volume` (0..1); returns a voice id, 0 if nothing could play.
    virtual VoiceId play(const std::string& clip, float volume, bool loop) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    virtual bool playing(VoiceId voice) const = 0;
    // Advances the mixer's own clock (headless) once per frame; real mixers ignore it.
    virtual void advance(double seconds) {}
};

AudioMixer& audioMixer();  // the current runtime's
void setCurrentAudioMixer(AudioMixer* mixer);

class AudioSource : public Cloneable<AudioSource> {
  public:
    std::string clip;
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return volume_; }
    void setVolume(float v);
    void play();
    void stop();
    bool isPlaying() const;

    void onEnable() override;
    void onDisable() override;

  private:
    float volume_ = 1;
    VoiceId voice_ = 0;
};

// The headless mixer: it counts what each clip was asked to play; a clip plays for its
// registered length (looping clips until stopped).
class RecordingMixer : public AudioMixer {
  public:
    VoiceId play(const std::string& clip, float volume, bool loop) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override {}
    bool playing(VoiceId voice) const override;
    void advance(double seconds) override;

    void setClipLength(const std::string& clip, double seconds);
    std::size_t playCount(const std::string& clip) const;

  private:
    struct Voice {
        VoiceId id;
        double endsAt;  // < 0: loops until stopped
    };
    double lengthOf(const std::string& clip) const;

    double now_ = 0;
    VoiceId next_ = 1;
    std::vector<Voice> voices_;
    std::vector<std::pair<std::string, double>> lengths_;
    std::map<std::string, std::size_t, std::less<>> plays_;
};

}  // namespace engine
