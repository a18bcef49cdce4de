/*
 * Plays clips through SDL_mixer, or keeps only their timing when there is no sound.
 * DesktopMixer::open starts the audio subsystem and device before it builds the object, and the
 * destructor undoes both. play loads and caches the clip, finds an idle channel and records a new
 * voice id for it; stop, setVolume and playing turn an id back into a channel through that same
 * table. SilentMixer measures each clip's file once and leaves the rest to the recording mixer it
 * derives from.
 */
#include "platform/desktop/desktop_mixer.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/store/resource_store.hpp"

namespace desktop {
namespace {

// play doubles the channels when all are busy: 16, 32, then 64 at most.
constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 64;

bool validClip(const std::string& clip) {
    return engine::ResourceStore::validPath(clip);
}

extern "C" void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA prints a screenful of its own lines on standard error while SDL
// probes it; SDL's reason already goes into our one line, so ALSA's are silenced. (SDL loads
// libasound at run time, so it is looked up the same way; without it there is nothing to do.)
void quietAlsa() {
    // The handle is kept for the life of the process, so the library stays loaded with the handler
    // in place even after SDL lets go of it. A failed load is not tried again.
    static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaError);
}

// `volume` 0..1 (clamped) as the channel's.
void setChannelVolume(int channel, float volume) {
    // MIX_MAX_VOLUME is 128, so 0.5 becomes 64.
    Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace

double wavSeconds(const std::filesystem::path& file) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &length)) return -1;
    SDL_FreeWAV(buffer);
    // A frame is one sample for each channel: 16-bit stereo takes 4 bytes, so 176400 bytes at
    // 44100 Hz last 176400 / 4 / 44100 = 1 second. The check below keeps a zero out of that
    // division.
    int frameBytes = int(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0) return -1;
    return double(length) / frameBytes / spec.freq;
}

std::unique_ptr<DesktopMixer> DesktopMixer::open(std::filesystem::path soundsDir,
                                                 std::string& error) {
    // Has to come before the audio subsystem starts, because that is when the devices are probed.
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        // No mixer object exists yet whose destructor would do this, so the subsystem is given
        // back by hand.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kFirstChannels);
    // Built only once the device is open, since the destructor closes it. The constructor is
    // private, which rules out make_unique.
    std::unique_ptr<DesktopMixer> mixer(new DesktopMixer(std::move(soundsDir)));
    mixer->channelVoice_.assign(kFirstChannels, 0);
    return mixer;
}

DesktopMixer::DesktopMixer(std::filesystem::path soundsDir) : soundsDir_(std::move(soundsDir)) {}

DesktopMixer::~DesktopMixer() {
    // Channels are halted first so that none is still reading a chunk as it is freed, and chunks
    // go before the device is closed.
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* DesktopMixer::chunk(const std::string& clip) {
    // A null entry counts as found, so a clip that failed is neither loaded nor logged a second
    // time.
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::filesystem::path file = soundsDir_ / (clip + ".wav");
    if (!validClip(clip))
        engine::Log::warning("audio: \"" + clip + "\" is not a clip name; it stays silent");
    else if (!(c = Mix_LoadWAV(file.c_str())))
        engine::Log::warning("audio: cannot load " + file.string() + " (" + Mix_GetError() +
                             "); the clip stays silent");
    chunks_.emplace(clip, c);
    return c;
}

int DesktopMixer::channelOf(engine::VoiceId voice) const {
    // 0 marks a channel without a voice, so searching for it would match an unused channel.
    if (voice == 0) return -1;
    for (std::size_t i = 0; i < channelVoice_.size(); ++i)
        if (channelVoice_[i] == voice) return int(i);
    return -1;
}

engine::VoiceId DesktopMixer::play(const std::string& clip, float volume, bool loop) {
    Mix_Chunk* c = chunk(clip);
    if (!c) return 0;
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0 && int(channelVoice_.size()) < kMostChannels) {
        int more = std::min(kMostChannels, int(channelVoice_.size()) * 2);
        // The table grows together with the channels, because a channel number is used directly as
        // its index.
        Mix_AllocateChannels(more);
        channelVoice_.resize(std::size_t(more), 0);
        channel = Mix_GroupAvailable(-1);
    }
    if (channel < 0) return 0;  // every channel busy: a knock more or less goes unheard
    // The volume is set before the channel starts, so no sample plays too loud.
    setChannelVolume(channel, volume);
    if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0) {
        engine::Log::warning("audio: cannot play \"" + clip + "\": " + Mix_GetError());
        return 0;
    }
    engine::VoiceId id = next_++;
    // 0 means "no voice" to callers, so the counter skips it when it wraps around.
    if (next_ == 0) next_ = 1;
    // Overwrites the id of the voice that finished here earlier; from now on channelOf no longer
    // finds that one.
    channelVoice_[std::size_t(channel)] = id;
    return id;
}

void DesktopMixer::stop(engine::VoiceId voice) {
    int channel = channelOf(voice);
    if (channel < 0) return;
    // Forgetting the id makes a second stop with it do nothing.
    channelVoice_[std::size_t(channel)] = 0;
    Mix_HaltChannel(channel);
}

void DesktopMixer::setVolume(engine::VoiceId voice, float volume) {
    int channel = channelOf(voice);
    // A finished voice keeps its table entry until the channel is reused, so finding the channel
    // does not prove that it still plays.
    if (channel < 0 || !Mix_Playing(channel)) return;
    setChannelVolume(channel, volume);
}

bool DesktopMixer::playing(engine::VoiceId voice) const {
    int channel = channelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

SilentMixer::SilentMixer(std::filesystem::path soundsDir) : soundsDir_(std::move(soundsDir)) {}

engine::VoiceId SilentMixer::play(const std::string& clip, float volume, bool loop) {
    // Each name is looked up on disk once and then sits in one of the two sets, so a missing clip
    // is logged a single time.
    if (missing_.count(clip)) return 0;
    if (!known_.count(clip)) {
        double seconds = validClip(clip) ? wavSeconds(soundsDir_ / (clip + ".wav")) : -1;
        if (seconds < 0) {
            engine::Log::warning("audio: no clip \"" + clip + "\" in " + soundsDir_.string() +
                                 "; it stays silent");
            missing_.insert(clip);
            return 0;
        }
        // The length is set before the base class is asked to play the clip, so that its first
        // voice already has it.
        setClipLength(clip, seconds);
        known_.insert(clip);
    }
    return headless::RecordingMixer::play(clip, volume, loop);
}

}  // namespace desktop
