#include "engine/audio/audio.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"

namespace engine {

AudioMixer& AudioSource::mixer() const {
    return runtime().mixer();
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (voice_) mixer().setVolume(voice_, volume_);
}

void AudioSource::play() {
    if (voice_) mixer().stop(voice_);
    voice_ = mixer().play(clip, volume_, loop);
}

void AudioSource::stop() {
    if (voice_) mixer().stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    return voice_ && mixer().playing(voice_);
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

}  // namespace engine
