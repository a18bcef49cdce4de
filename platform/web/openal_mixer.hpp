#pragma once
// Sound in a browser page, through emscripten's OpenAL (Web Audio underneath). Clips are
// assets/sounds/<name>.wav, decoded once and kept. A browser lets a page make sound only after
// the player has touched it, so the device opens on the first touch, click or key (open()); a
// clip asked for before that is not played (0, as from a mixer that could play nothing), which
// is what a looping source hears too, and it asks again when the game next plays it.
//
// Each play gets an OpenAL source of its own and a voice id; a finished source is reused for a
// later play under a new id, so an old id never reaches the sound that plays there next.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"

namespace web {

// A WAV file's samples as OpenAL takes them.
struct PcmClip {
    int format = 0;  // AL_FORMAT_MONO16, ...
    int rate = 0;
    std::vector<std::uint8_t> samples;
};
// The PCM samples of a RIFF WAVE file (8 or 16 bits, mono or stereo); false and `error` for
// anything else.
bool readWav(const std::vector<std::uint8_t>& file, PcmClip& clip, std::string& error);

class OpenAlMixer : public engine::AudioMixer {
  public:
    explicit OpenAlMixer(std::filesystem::path soundsDir);
    ~OpenAlMixer() override;
    OpenAlMixer(const OpenAlMixer&) = delete;
    OpenAlMixer& operator=(const OpenAlMixer&) = delete;

    // Opens the audio device (in a handler of the player's first gesture); later calls resume
    // it if the browser suspended it.
    void open();

    engine::VoiceId play(const std::string& clip, float volume, bool loop) override;
    void stop(engine::VoiceId voice) override;
    void setVolume(engine::VoiceId voice, float volume) override;
    bool playing(engine::VoiceId voice) const override;

  private:
    unsigned buffer(const std::string& clip);

    std::filesystem::path soundsDir_;
    void* device_ = nullptr;
    void* context_ = nullptr;
    std::map<std::string, unsigned> buffers_;  // 0: the clip cannot be played
    std::map<engine::VoiceId, unsigned> voices_;
    std::vector<unsigned> idle_;
    engine::VoiceId nextVoice_ = 1;
};

}  // namespace web
