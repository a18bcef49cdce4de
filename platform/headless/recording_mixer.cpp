/*
 * Keeps each playing clip as an end time on a clock that only advance() moves, so a voice ends by
 * game time and no sound is needed.
 */
#include "platform/headless/recording_mixer.hpp"

namespace headless {

engine::VoiceId RecordingMixer::play(const std::string& clip, float volume, bool loop) {
    ++plays_[clip];
    // A looping voice gets -1, which advance() does not drop and playing() takes as still running
    // until stop() removes it.
    voices_.push_back({next_, loop ? -1.0 : now_ + lengthOf(clip)});
    return next_++;
}

void RecordingMixer::stop(engine::VoiceId voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool RecordingMixer::playing(engine::VoiceId voice) const {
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
    // Newest entry first, so registering a clip again overrides its earlier length; an
    // unregistered clip lasts 1 second.
    for (auto it = lengths_.rbegin(); it != lengths_.rend(); ++it)
        if (it->first == clip) return it->second;
    return 1.0;
}

std::size_t RecordingMixer::playCount(const std::string& clip) const {
    auto it = plays_.find(clip);
    return it == plays_.end() ? 0 : it->second;
}

}  // namespace headless
