#include "engine/audio/audio.hpp"

#include <algorithm>

namespace engine {
namespace {
// Until a runtime installs its mixer, sound goes nowhere.
class SilentMixer : public AudioMixer {
  public:
    VoiceId play(const std::string&, float, bool) override { return 0; }
    void stop(VoiceId) override {}
    void setVolume(VoiceId, float) override {}
    bool playing(VoiceId) const override { return false; }
};
SilentMixer gSilent;
AudioMixer* gMixer = &gSilent;
}  // namespace

AudioMixer& audioMixer() {
    return *gMixer;
}
void setCurrentAudioMixer(AudioMixer* mixer) {
    gMixer = mixer ? mixer : &gSilent;
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (voice_) audioMixer().setVolume(voice_, volume_);
}

void AudioSource::play() {
    if (voice_) audioMixer().stop(voice_);
    voice_ = audioMixer().play(clip, volume_, loop);
}

void AudioSource::stop() {
    if (voice_) audioMixer().stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    return voice_ && audioMixer().playing(voice_);
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

VoiceId RecordingMixer::play(const std::string& clip, float volume, bool loop) {
    ++plays_[clip];
    voices_.push_back({next_, loop ? -1.0 : now_ + lengthOf(clip)});
    return next_++;
}

void RecordingMixer::stop(VoiceId voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool RecordingMixer::playing(VoiceId voice) const {
    for (const auto& v : voices_)
        if (v.id == voice) return v.endsAt < 0 || now_ < v.endsAt;
    return false;
}

void RecordingMixer::advance(double seconds) {
    now_ += seconds;
    std::erase_if(voices_, [this](const Voice& v) { return v.endsAt >= 0 && now_ >= v.endsAt; });
}

void RecordingMixer::setClipLength(const std::string& clip, double seconds) {
    lengths_.emplace_back(clip, seconds);
}

double RecordingMixer::lengthOf(const std::string& clip) const {
    for (auto it = lengths_.rbegin(); it != lengths_.rend(); ++it)
        if (it->first == clip) return it->second;
    return 1.0;
}

std::size_t RecordingMixer::playCount(const std::string& clip) const {
    auto it = plays_.find(clip);
    return it == plays_.end() ? 0 : it->second;
}

}  // namespace engine
