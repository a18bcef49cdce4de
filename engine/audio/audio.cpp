/*
 * Drives one mixer voice per AudioSource and applies the channel mutes to them. `voice_` is 0 when
 * the source holds no voice, and `waiting_` marks a loop that setMuted has to start once its
 * channel is unmuted.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {

AudioMixer& AudioSource::mixer() const {
    return runtime().mixer();
}

// The clamped value is kept even without a voice, and the next play() uses it.
void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (voice_) mixer().setVolume(voice_, volume_);
}

bool AudioSource::channelMuted() const {
    return runtime().audioChannels().muted(channel);
}

// Restarts a clip that is already playing. On a muted channel a one-shot sound is dropped for
// good; only a loop is remembered.
void AudioSource::play() {
    if (voice_) mixer().stop(voice_);
    voice_ = 0;
    waiting_ = false;
    if (channelMuted()) {
        waiting_ = loop;
        return;
    }
    voice_ = mixer().play(clip, volume_, loop);
}

void AudioSource::stop() {
    if (voice_) mixer().stop(voice_);
    voice_ = 0;
    waiting_ = false;
}

void AudioChannels::setMuted(World& world, AudioChannel channel, bool muted) {
    if (muted_[int(channel)] == muted) return;
    // Set before the walk, because play() checks it and would otherwise just go back to waiting.
    muted_[int(channel)] = muted;
    // A switch the player flips now and then: walking the sources is fine here.
    for (AudioSource* source : world.findComponents<AudioSource>()) {
        // Disabled sources hold nothing to change: onDisable has stopped them and cleared
        // `waiting_`.
        if (source->channel != channel || !source->isActiveAndEnabled()) continue;
        if (muted && source->isPlaying()) {
            const bool resume = source->loop;
            source->stop();
            // Must follow stop(), which clears `waiting_`.
            source->waiting_ = resume;
        } else if (!muted && source->waiting_) {
            source->play();
        }
    }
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
