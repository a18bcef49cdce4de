#pragma once
// The window's mixer, opened on a thread of its own while the window makes its first frame:
// finding the audio device takes a tenth of a second on some machines (more without one), and
// no first frame plays a sound. Whatever asks for the mixer first waits for it: the platform
// after the first frame is shown, or a sound played sooner. Until then the game's clock moves
// on without it (advance is dropped), as it would for a mixer opened a frame later.
//
// Start it after every other SDL subsystem the window uses has been initialised: SDL counts its
// subsystems without a lock.

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/audio.hpp"

namespace desktop {

class OpeningMixer : public engine::AudioMixer {
  public:
    // Starts opening the device (`wanted`), or makes the silent mixer at once.
    OpeningMixer(std::filesystem::path soundsDir, bool wanted);
    ~OpeningMixer() override;
    OpeningMixer(const OpeningMixer&) = delete;
    OpeningMixer& operator=(const OpeningMixer&) = delete;

    // The mixer behind, once the device is open, or the silent one without a device (said once
    // in the log); waits for the opening thread the first time.
    engine::AudioMixer& ready() const;
    bool isReady() const { return mixer_ != nullptr; }

    engine::VoiceId play(const std::string& clip, float volume, bool loop) override;
    void stop(engine::VoiceId voice) override;
    void setVolume(engine::VoiceId voice, float volume) override;
    bool playing(engine::VoiceId voice) const override;
    void advance(double seconds) override;

  private:
    std::filesystem::path soundsDir_;
    mutable std::thread opening_;
    // Written by the opening thread, read after it is joined.
    mutable std::unique_ptr<engine::AudioMixer> device_;
    std::string error_;
    mutable std::unique_ptr<engine::AudioMixer> mixer_;
};

}  // namespace desktop
