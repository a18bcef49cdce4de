/*
 * Lowers the volume at a constant rate, one step a frame, through a Ref tested again after each
 * wait.
 */
#include "game/maze/audio_fade_out.hpp"

#include "engine/core/ref.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

engine::Routine AudioFadeOut::FadeOut(engine::AudioSource* audioSource, float fadeTime) {
    engine::Ref<engine::AudioSource> source = audioSource;
    if (!source) co_return;
    const float startVolume = source->volume();
    while (source && source->volume() > 0) {
        // From 0.8 over 2 s, a 0.1 s frame takes off 0.04.
        float step =
            fadeTime > 0 ? startVolume * source->runtime().time().delta() / fadeTime : startVolume;
        source->setVolume(source->volume() - step);
        co_await engine::nextFrame();
    }
    if (!source) co_return;
    source->stop();
    source->setVolume(startVolume);
}

}  // namespace game
