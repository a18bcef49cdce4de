#pragma once
// Sound through SDL_mixer. Clips are assets/sounds/<name>.wav, loaded on first use and kept.
// Each play gets a mixer channel and a voice id of its own; a voice's id stays tied to its
// channel only while it plays, so stopping or turning down a voice that has finished never
// touches whatever plays on that channel next.
//
// The platform gets one through OpeningMixer (opening_mixer.hpp): without an audio device it logs
// one line and plays on a SilentMixer, which answers `playing` for each clip's real length.

#include <SDL_mixer.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "platform/headless/recording_mixer.hpp"

namespace desktop {

class DesktopMixer : public engine::AudioMixer {
  public:
    // Opens the default audio device; none (with the reason in `error`) when there is none.
    static std::unique_ptr<DesktopMixer> open(std::filesystem::path soundsDir, std::string& error);
    ~DesktopMixer() override;
    DesktopMixer(const DesktopMixer&) = delete;
    DesktopMixer& operator=(const DesktopMixer&) = delete;

    engine::VoiceId play(const std::string& clip, float volume, bool loop) override;
    void stop(engine::VoiceId voice) override;
    void setVolume(engine::VoiceId voice, float volume) override;
    bool playing(engine::VoiceId voice) const override;

  private:
    explicit DesktopMixer(std::filesystem::path soundsDir);
    Mix_Chunk* chunk(const std::string& clip);
    int channelOf(engine::VoiceId voice) const;

    std::filesystem::path soundsDir_;
    std::map<std::string, Mix_Chunk*> chunks_;   // null: missing, already logged
    std::vector<engine::VoiceId> channelVoice_;  // the voice each channel was last given
    engine::VoiceId next_ = 1;
};

// The mixer when no sound can be heard: the headless one, keeping each voice
// "playing" for its clip's length read from the file, so the game's timing stays the same.
class SilentMixer : public headless::RecordingMixer {
  public:
    explicit SilentMixer(std::filesystem::path soundsDir);
    engine::VoiceId play(const std::string& clip, float volume, bool loop) override;

  private:
    std::filesystem::path soundsDir_;
    std::set<std::string> known_, missing_;
};

// Seconds of sound in a WAV file; negative when it cannot be read.
double wavSeconds(const std::filesystem::path& file);

}  // namespace desktop
