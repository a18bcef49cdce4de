#pragma once
// Audio sources play named clips through the platform's mixer. The mixer is an interface: the
// desktop backend plays real sound, the headless one (platform/headless) counts what was asked
// of it.

#include <cstdint>
#include <string>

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
    // The game's clock has moved on by `seconds` (once per frame). A mixer that keeps its own
    // time (headless) follows it; a real one plays in real time and ignores it.
    virtual void advance(double seconds) {}
};

class World;

// What a source plays, for the player's switches: the music, or every other sound.
enum class AudioChannel { Sound, Music };

// Which channels are muted in a run (Runtime::audioChannels). A muted channel plays nothing; a
// looping source asked to play while its channel is muted (the level's music) starts when the
// channel is unmuted, and one playing when its channel is muted stops and starts again then.
class AudioChannels {
  public:
    bool muted(AudioChannel channel) const { return muted_[int(channel)]; }
    // Applies at once to the sources of `world` that are playing or waiting to.
    void setMuted(World& world, AudioChannel channel, bool muted);

  private:
    bool muted_[2] = {false, false};
};

class AudioSource : public Cloneable<AudioSource> {
  public:
    std::string clip;
    bool loop = false;
    bool playOnAwake = false;
    AudioChannel channel = AudioChannel::Sound;

    float volume() const { return volume_; }
    void setVolume(float v);
    void play();
    void stop();
    bool isPlaying() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend class AudioChannels;
    AudioMixer& mixer() const;
    bool channelMuted() const;
    float volume_ = 1;
    VoiceId voice_ = 0;
    bool waiting_ = false;  // a loop asked to play while its channel was muted
};

}  // namespace engine
