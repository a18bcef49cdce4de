/*
 * Forwards mixer calls to a real or silent mixer that is settled on first use. The opening thread
 * writes only device_ and error_, and ready() joins it before reading either, so the join is the
 * only synchronisation needed.
 */
#include "platform/desktop/opening_mixer.hpp"

#include "engine/core/log.hpp"
#include "platform/desktop/desktop_mixer.hpp"

namespace desktop {

OpeningMixer::OpeningMixer(std::filesystem::path soundsDir, bool wanted)
    : soundsDir_(std::move(soundsDir)) {
    if (!wanted) {
        mixer_ = std::make_unique<SilentMixer>(soundsDir_);
        return;
    }
    // Started in the body, when every member the thread touches has been constructed.
    opening_ = std::thread([this] { device_ = DesktopMixer::open(soundsDir_, error_); });
}

OpeningMixer::~OpeningMixer() {
    // Still joinable if nothing called ready(); destroying a joinable std::thread would terminate
    // the program.
    if (opening_.joinable()) opening_.join();
}

engine::AudioMixer& OpeningMixer::ready() const {
    if (!mixer_) {
        // Reached once, since both branches set mixer_.
        opening_.join();
        if (device_) {
            mixer_ = std::move(device_);
        } else {
            engine::Log::warning("audio: no audio device (" + error_ +
                                 "); the game plays silently");
            mixer_ = std::make_unique<SilentMixer>(soundsDir_);
        }
    }
    return *mixer_;
}

engine::VoiceId OpeningMixer::play(const std::string& clip, float volume, bool loop) {
    return ready().play(clip, volume, loop);
}

void OpeningMixer::stop(engine::VoiceId voice) {
    ready().stop(voice);
}

void OpeningMixer::setVolume(engine::VoiceId voice, float volume) {
    ready().setVolume(voice, volume);
}

bool OpeningMixer::playing(engine::VoiceId voice) const {
    return ready().playing(voice);
}

void OpeningMixer::advance(double seconds) {
    if (mixer_) mixer_->advance(seconds);
}

}  // namespace desktop
