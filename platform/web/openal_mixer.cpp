/*
 * Plays WAV clips through OpenAL. play() does nothing until open() has made a context; then it
 * takes the clip's buffer, read and checked by readWav() on first use, and starts it on a free
 * source. A source sits either in voices_, under the voice id that plays it, or in idle_, waiting
 * for reuse. One that ends by itself moves to idle_ only at the next play() that gets as far as a
 * buffer; stop() moves it at once.
 */
#include "platform/web/openal_mixer.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/log.hpp"

namespace web {
namespace {

// The casts come before the shifts because a byte promotes to int, where a top byte of 128 or more
// would not fit after a shift by 24. Bytes 44 AC 00 00 in hex give 68 + 172 * 256 = 44100.
std::uint32_t little32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t little16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// clang-format off
EM_JS(void, resumeAudio, (), {
    var context = typeof AL !== "undefined" && AL.currentCtx && AL.currentCtx.audioCtx;
    if (context && context.state === "suspended") context.resume().catch(function() {});
});
// clang-format on

}  // namespace

bool readWav(const std::vector<std::uint8_t>& file, PcmClip& clip, std::string& error) {
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    int channels = 0, bits = 0;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::uint8_t* chunk = file.data() + at;
        std::size_t size = little32(chunk + 4);
        // The loop condition keeps this subtraction from going below zero. Comparing with what is
        // left also avoids adding an unchecked size to the offset, which could wrap where size_t
        // has 32 bits.
        if (size > file.size() - at - 8) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        // The fields read below end at chunk + 24, which takes 16 bytes after the header; a
        // shorter format chunk is passed over like an unknown one.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            if (little16(chunk + 8) != 1) {
                error = "not PCM samples";
                return false;
            }
            channels = little16(chunk + 10);
            clip.rate = int(little32(chunk + 12));
            bits = little16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "samples before their format";
                return false;
            }
            clip.samples.assign(chunk + 8, chunk + 8 + size);
        }
        // Chunks are padded to an even length that their size leaves out: 5 bytes of content move
        // the offset by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || clip.samples.empty() || clip.rate <= 0) {
        error = "no samples";
        return false;
    }
    if (channels == 1 && bits == 8)
        clip.format = AL_FORMAT_MONO8;
    else if (channels == 1 && bits == 16)
        clip.format = AL_FORMAT_MONO16;
    else if (channels == 2 && bits == 8)
        clip.format = AL_FORMAT_STEREO8;
    else if (channels == 2 && bits == 16)
        clip.format = AL_FORMAT_STEREO16;
    else {
        error = std::to_string(channels) + " channels of " + std::to_string(bits) + " bits";
        return false;
    }
    return true;
}

OpenAlMixer::OpenAlMixer(std::filesystem::path soundsDir) : soundsDir_(std::move(soundsDir)) {}

OpenAlMixer::~OpenAlMixer() {
    if (!context_) return;
    // Sources go before buffers because OpenAL refuses to delete a buffer still attached to a
    // source, and both need the context to be current.
    for (auto [voice, source] : voices_) alDeleteSources(1, &source);
    for (unsigned source : idle_) alDeleteSources(1, &source);
    for (auto& [clip, b] : buffers_)
        if (b) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void OpenAlMixer::open() {
    if (context_) {
        resumeAudio();
        return;
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    // A failed try leaves context_ null, so the next call to open() tries again from the start.
    if (!context) {
        engine::Log::warning(
            "audio: the browser gives this page no sound; the game plays silently");
        if (device) alcCloseDevice(device);
        return;
    }
    alcMakeContextCurrent(context);
    device_ = device;
    context_ = context;
    resumeAudio();
}

unsigned OpenAlMixer::buffer(const std::string& clip) {
    auto known = buffers_.find(clip);
    if (known != buffers_.end()) return known->second;
    // The entry exists as 0 before the file is read, so a clip that fails is neither loaded nor
    // reported again.
    unsigned& b = buffers_[clip];
    std::filesystem::path file = soundsDir_ / (clip + ".wav");
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    PcmClip pcm;
    std::string error;
    if (!in.is_open() || !readWav(bytes, pcm, error)) {
        engine::Log::warning("audio: cannot load " + file.string() + " (" +
                             (in.is_open() ? error : "no such file") + ")");
        return b = 0;
    }
    alGenBuffers(1, &b);
    alBufferData(b, pcm.format, pcm.samples.data(), ALsizei(pcm.samples.size()), pcm.rate);
    return b;
}

engine::VoiceId OpenAlMixer::play(const std::string& clip, float volume, bool loop) {
    if (!context_) return 0;
    unsigned b = buffer(clip);
    if (!b) return 0;
    // Sources that have finished are free again.
    for (auto it = voices_.begin(); it != voices_.end();) {
        ALint state = 0;
        alGetSourcei(it->second, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            idle_.push_back(it->second);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    unsigned source = 0;
    if (!idle_.empty()) {
        source = idle_.back();
        idle_.pop_back();
    } else {
        alGenSources(1, &source);
    }
    // OpenAL accepts a new buffer only on a source that is not playing or paused, which is why
    // stop() halts a source before it goes to idle_. Looping and gain are set each time because a
    // reused source keeps its old values.
    alSourcei(source, AL_BUFFER, ALint(b));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcePlay(source);
    engine::VoiceId voice = nextVoice_++;
    voices_[voice] = source;
    return voice;
}

void OpenAlMixer::stop(engine::VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alSourceStop(it->second);
    idle_.push_back(it->second);
    voices_.erase(it);
}

void OpenAlMixer::setVolume(engine::VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) alSourcef(it->second, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

bool OpenAlMixer::playing(engine::VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    // A finished voice stays in voices_ until a later play() collects it, so finding the id does
    // not prove that it still sounds.
    ALint state = 0;
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace web
