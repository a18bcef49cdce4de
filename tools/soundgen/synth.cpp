/*
 * Builds each clip as mono samples and packs them into WAV bytes. synthesize picks a clip by name;
 * its builder mixes voices into a Track of doubles, where overlapping notes add up and may pass 1,
 * and finish then scales the loudest sample to a chosen peak. Voices other than knock go through
 * note, which samples a function of time. Noise starts from fixed seeds, so the order of the calls
 * drawing from it is part of the result.
 */
#include "tools/soundgen/synth.hpp"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kSampleRate;

// Equal temperament: 12 semitones double the pitch, so 69 gives 440 Hz and 81 gives 880 Hz.
double noteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

class Noise {
  public:
    // The seed must not be zero: shifts and xors keep zero at zero, and the output would be a
    // constant -1.
    explicit Noise(std::uint32_t seed) : s_(seed) {}
    double next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        // 32 unsigned bits over 2^31 reach just under 2; subtracting 1 centres them on zero.
        return double(s_) / 2147483648.0 - 1.0;
    }

  private:
    std::uint32_t s_;
};

// A buffer notes are mixed into; with `wrap`, what runs past the end comes back at the start,
// so a loop's last notes ring on into its first bar without a seam.
struct Track {
    std::vector<double> s;
    bool wrap = false;
    Track(double seconds, bool wrapAround)
        : s(std::size_t(std::lround(seconds * kRate)), 0.0), wrap(wrapAround) {}
    // Without wrap, samples past the end are dropped, so a note may outlast its track.
    void add(std::size_t at, double v) {
        if (wrap)
            s[at % s.size()] += v;
        else if (at < s.size())
            s[at] += v;
    }
};

double envelope(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) * decay);
}

// Mixes `sample(t)`, t seconds into the note, into `seconds` of the track from `start` on.
template <class Sample>
void note(Track& tr, double start, double seconds, Sample sample) {
    auto first = std::size_t(std::lround(start * kRate));
    auto n = std::size_t(seconds * kRate);
    // Samples are evaluated once each in time order, which shaker's running state relies on.
    for (std::size_t i = 0; i < n; ++i) tr.add(first + i, sample(double(i) / kRate));
}

// A soft plucked tone: a few harmonics, the higher ones dying first.
void pluck(Track& tr, double start, double hz, double seconds, double gain) {
    note(tr, start, seconds, [&](double t) {
        double v = 0;
        for (int k = 1; k <= 4; ++k)
            v += std::sin(2 * kPi * hz * k * t) / std::pow(k, 1.6) * std::exp(-t * (2.5 + 2.0 * k));
        // Brings the last 20 ms down to zero: the exponentials have not fully died when the note
        // is cut off, and the step would click.
        double release = std::min(1.0, (seconds - t) / 0.02);
        return v * gain * std::min(1.0, t / 0.004) * release;
    });
}

// A round bass: a triangle, gently filtered by its own envelope.
void bass(Track& tr, double start, double hz, double seconds, double gain) {
    note(tr, start, seconds, [&](double t) {
        double phase = std::fmod(hz * t, 1.0);
        // A phase of 0 gives 1, 0.25 gives 0 and 0.5 gives -1, then it climbs back.
        double tri = 4 * std::abs(phase - 0.5) - 1;
        double sine = std::sin(2 * kPi * hz * t);
        double release = std::min(1.0, (seconds - t) / 0.05);
        return (0.55 * tri + 0.45 * sine) * gain * envelope(t, 0.01, 2.2) * release;
    });
}

// The generator is the caller's and keeps running, so successive hits get different noise.
void shaker(Track& tr, double start, double gain, Noise& noise) {
    double last = 0;
    note(tr, start, 0.06, [&](double t) {
        double w = noise.next();
        double high = w - last;  // a crude high-pass: keeps the hiss, drops the rumble
        last = w;
        return high * gain * envelope(t, 0.002, 70);
    });
}

void bell(Track& tr, double start, double hz, double seconds, double gain) {
    note(tr, start, seconds, [&](double t) {
        // The partials at 2.76 and 5.4 times the pitch are not whole multiples, hence the metallic
        // ring; higher partials fade faster.
        double v = std::sin(2 * kPi * hz * t) * std::exp(-t * 2.2) +
                   0.5 * std::sin(2 * kPi * hz * 2.0 * t) * std::exp(-t * 3.5) +
                   0.25 * std::sin(2 * kPi * hz * 2.76 * t) * std::exp(-t * 6) +
                   0.12 * std::sin(2 * kPi * hz * 5.4 * t) * std::exp(-t * 12);
        double release = std::min(1.0, (seconds - t) / 0.05);
        return v * gain * std::min(1.0, t / 0.003) * release;
    });
}

void beep(Track& tr, double start, double hz, double seconds, double gain) {
    note(tr, start, seconds, [&](double t) {
        double v = std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * hz * 3 * t) +
                   0.12 * std::sin(2 * kPi * hz * 5 * t);
        // The smallest of the three makes a trapezoid: 8 ms up, flat at 1, 30 ms down.
        double edge = std::min({1.0, t / 0.008, (seconds - t) / 0.03});
        return v * gain * edge;
    });
}

// A knock on wood: two damped partials with a quick pitch drop, and a click of noise.
void knock(Track& tr, double hz, double ratio, double decay, double click, std::uint32_t seed) {
    Noise noise(seed);
    double phase1 = 0, phase2 = 0, low = 0;
    for (std::size_t i = 0; i < tr.s.size(); ++i) {
        double t = double(i) / kRate;
        // The pitch starts 1.6 times high and settles: 180 Hz begins at 288 Hz. The phases are
        // accumulated step by step because multiplying a moving frequency by t would give the
        // wrong pitch.
        double bend = 1 + 0.6 * std::exp(-t * 45);
        phase1 += 2 * kPi * hz * bend / kRate;
        phase2 += 2 * kPi * hz * ratio * bend / kRate;
        double body = std::sin(phase1) * std::exp(-t * decay) +
                      0.45 * std::sin(phase2) * std::exp(-t * decay * 1.8);
        low += (noise.next() - low) * 0.35;  // a low-passed click
        double hit = low * click * std::exp(-t * 160);
        tr.add(i, (body + hit) * std::min(1.0, t / 0.0015));
    }
}

std::vector<float> finish(const Track& tr, double peak, bool fadeEnds) {
    double top = 0;
    for (double v : tr.s) top = std::max(top, std::abs(v));
    // A silent track is scaled by 0, which avoids dividing by zero.
    double k = top > 0 ? peak / top : 0;
    std::vector<float> out(tr.s.size());
    // 0.004 s is 88 samples, and the fade makes the first and last sample exactly zero. A loop
    // must go without it, or each repeat would dip at the seam.
    const std::size_t fade = fadeEnds ? std::size_t(0.004 * kRate) : 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double edge = 1;
        if (fade)
            edge = std::min(
                {1.0, double(i) / double(fade), double(out.size() - 1 - i) / double(fade)});
        out[i] = float(tr.s[i] * k * edge);
    }
    return out;
}

std::vector<float> music() {
    // Eight seconds, 120 beats a minute: four bars of C, Am, F, G, arpeggiated, over a bass.
    const double beat = 0.5;
    Track tr(16 * beat, true);
    Noise noise(9001);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};  // 3 = the root an octave up
    for (int bar = 0; bar < 4; ++bar) {
        const int* c = chords[bar];
        for (int step = 0; step < 8; ++step) {
            int idx = pattern[step];
            int midi = idx == 3 ? c[0] + 12 : c[idx];
            // Steps are half beats: bar 3, step 7 starts at (12 + 3.5) * 0.5 = 7.75 s, so its 0.9
            // s run past the 8 s end and wrap.
            double at = (bar * 4 + step * 0.5) * beat;
            pluck(tr, at, noteHz(midi + 12), 0.9, step % 2 == 0 ? 0.32 : 0.24);
        }
        for (int half = 0; half < 2; ++half)
            bass(tr, (bar * 4 + half * 2) * beat, noteHz(c[0] - 24), 2 * beat * 0.95, 0.5);
        for (int b = 0; b < 4; ++b) shaker(tr, (bar * 4 + b + 0.5) * beat, 0.07, noise);
    }
    return finish(tr, 0.7, false);
}

std::vector<float> winFanfare() {
    Track tr(1.9, false);
    const int notes[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i) bell(tr, 0.11 * i, noteHz(notes[i]), 0.5, 0.45);
    // The chord enters at 0.36 s while the run-up still rings, and ends at 1.86 s, inside the 1.9
    // s track.
    for (int midi : {84, 79, 76, 72}) bell(tr, 0.36, noteHz(midi), 1.5, midi == 84 ? 0.5 : 0.3);
    return finish(tr, 0.89, true);
}

std::vector<float> countdown() {
    // Three, two, one... go: three short beeps a second apart, then a higher, longer one.
    Track tr(3.6, false);
    for (int i = 0; i < 3; ++i) beep(tr, i * 1.0, 880, 0.16, 0.5);
    beep(tr, 3.0, 1320, 0.5, 0.55);
    return finish(tr, 0.8, true);
}

}  // namespace

// A name listed here needs its own case in synthesize, which otherwise returns no samples for it.
const std::vector<std::string>& clipNames() {
    static const std::vector<std::string> names = {"music",  "win",    "knock1",   "knock2",
                                                   "knock3", "knock4", "countdown"};
    return names;
}

std::vector<float> synthesize(const std::string& name) {
    if (name == "music") return music();
    if (name == "win") return winFanfare();
    if (name == "countdown") return countdown();
    struct Knock {
        const char* name;
        double hz, ratio, decay, click, seconds;
        std::uint32_t seed;
    };
    // Four knocks, low to high and dull to bright, so a run of hits does not sound like one.
    static const Knock knocks[] = {{"knock1", 180, 2.31, 34, 0.7, 0.22, 11},
                                   {"knock2", 235, 2.05, 40, 0.9, 0.2, 23},
                                   {"knock3", 150, 2.62, 28, 0.5, 0.25, 37},
                                   {"knock4", 300, 1.87, 48, 1.1, 0.18, 41}};
    for (const Knock& k : knocks)
        if (name == k.name) {
            Track tr(k.seconds, false);
            knock(tr, k.hz, k.ratio, k.decay, k.click, k.seed);
            return finish(tr, 0.8, true);
        }
    return {};
}

std::vector<std::uint8_t> wavFile(const std::vector<float>& samples) {
    std::vector<std::uint8_t> out;
    // Shifting out the lowest byte first makes the file little-endian whatever the host.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(s[i]));
    };
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    text("RIFF");
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36.
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSampleRate);
    // Bytes per second, 22050 * 2 = 44100; it must agree with the 2 bytes per frame and 16 bits
    // below.
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataBytes);
    for (float s : samples) {
        // Clamping keeps the value within 16 bits. The scale is symmetric: -1 becomes -32767, and
        // -32768 is never written.
        long v = std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0);
        u16(std::uint16_t(std::int16_t(v)));
    }
    return out;
}

}  // namespace soundgen
