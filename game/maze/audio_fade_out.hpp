#pragma once
// Fades an audio source out over a time, then stops it and puts its volume back, so a later
// play is at the former volume. The caller runs the returned routine on its own object.

#include "engine/audio/audio.hpp"
#include "engine/core/routine.hpp"

namespace game {

class AudioFadeOut {
  public:
    static engine::Routine FadeOut(engine::AudioSource* audioSource, float fadeTime);
};

}  // namespace game
