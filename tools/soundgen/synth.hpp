#pragma once
// The game's sounds, synthesised: a short music loop, the win fanfare, four wooden knocks and a
// countdown. Mono, 22,050 samples a second, 16-bit WAV; the same run gives the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

inline constexpr int kSampleRate = 22050;

// Every clip's name, as an AudioSource's clip refers to it (assets/sounds/<name>.wav).
const std::vector<std::string>& clipNames();
// The clip's samples in -1..1; empty for an unknown name.
std::vector<float> synthesize(const std::string& name);
// A 16-bit mono PCM WAV file of the samples.
std::vector<std::uint8_t> wavFile(const std::vector<float>& samples);

}  // namespace soundgen
