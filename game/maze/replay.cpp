/*
 * Turns a run's pushes into text and back, and reduces a maze to a 32-bit fingerprint. Writing
 * folds equal neighbouring pushes into one counted line; parsing eats the text line by line
 * through one shrinking view, in the fixed order header, level, maze, steps, time, runs. A replay
 * comes back only when the runs add up to the stated step count; otherwise the caller gets a
 * reason.
 */
#include "game/maze/replay.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.hpp"

namespace game {
namespace {

// Floats by their bits (std::bit_cast is missing from the browser build's library).
std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float floatOf(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

constexpr std::string_view kHeader = "maze3d-replay ";

// to_chars writes no leading zeros, so they are put in front: 0x1a becomes "0000001a". Eight
// digits hold any 32-bit value, so the conversion cannot run out of room.
std::string hex32(std::uint32_t v) {
    char out[9];
    auto [end, ec] = std::to_chars(out, out + 8, v, 16);
    std::string s(out, end);
    return std::string(8 - s.size(), '0') + s;
}

// Splits off the next line (without its end).
std::string_view nextLine(std::string_view& text) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Without a newline the rest of the text is the line and nothing remains, so a last line with
    // no end is still read.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    return line;
}

// The whole of `s` must be the number: "12x" stops at the x and is refused, as are an empty text
// and a value too large for T.
template <typename T>
bool number(std::string_view s, T& out, int base = 10) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// "key value" with the expected key; the value in `value`.
bool keyed(std::string_view line, std::string_view key, std::string_view& value) {
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ')
        return false;
    value = line.substr(key.size() + 1);
    return true;
}

// FNV-1a over the four bytes, lowest first by shifting, so the result does not depend on the
// machine's byte order.
void mix(std::uint32_t& h, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 16777619u;
    }
}

// Children are mixed in their order, so swapping two different siblings gives another fingerprint.
void mixTree(std::uint32_t& h, const engine::GameObject& o) {
    for (char c : o.name()) mix(h, std::uint8_t(c));
    const engine::Vec3 p = o.position(), s = o.localScale();
    for (float f : {p.x, p.y, p.z, s.x, s.y, s.z}) mix(h, bitsOf(f));
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (const engine::GameObject* c = o.child(i)) mixTree(h, *c);
}

}  // namespace

std::string Replay::serialize() const {
    std::string out = std::string(kHeader) + std::to_string(kVersion) + "\n";
    out += "level " + std::to_string(level) + "\n";
    out += "maze " + hex32(maze) + "\n";
    out += "steps " + std::to_string(pushes.size()) + "\n";
    out += "time " + std::to_string(timeMs) + "\n";
    for (std::size_t i = 0; i < pushes.size();) {
        std::size_t j = i + 1;
        while (j < pushes.size() && pushes[j] == pushes[i]) ++j;
        out += std::to_string(j - i) + " " + hex32(bitsOf(pushes[i].x)) + " " +
               hex32(bitsOf(pushes[i].y)) + "\n";
        i = j;
    }
    return out;
}

std::optional<Replay> Replay::parse(std::string_view text, std::string& why) {
    Replay r;
    std::string_view v;
    std::string_view header = nextLine(text);
    if (!header.starts_with(kHeader)) {
        why = "not a replay";
        return std::nullopt;
    }
    int version = 0;
    if (!number(header.substr(kHeader.size()), version) || version != kVersion) {
        why = "a replay of another version (" + std::string(header.substr(kHeader.size())) + ")";
        return std::nullopt;
    }
    std::size_t steps = 0;
    // Each nextLine call consumes a line, so the order of these tests is the order of the format.
    // The limit on `steps` is checked before reserve, so a huge count cannot claim memory.
    if (!keyed(nextLine(text), "level", v) || !number(v, r.level) || r.level < 1 ||
        !keyed(nextLine(text), "maze", v) || !number(v, r.maze, 16) ||
        !keyed(nextLine(text), "steps", v) || !number(v, steps) || steps == 0 ||
        steps > kMaxSteps || !keyed(nextLine(text), "time", v) || !number(v, r.timeMs) ||
        r.timeMs < 0) {
        why = "its level, maze, steps or time cannot be read";
        return std::nullopt;
    }
    r.pushes.reserve(steps);
    int lineNo = 5;
    while (!text.empty()) {
        std::string_view line = nextLine(text);
        ++lineNo;
        if (line.empty()) continue;
        auto a = line.find(' '), b = line.rfind(' ');
        std::size_t count = 0;
        std::uint32_t x = 0, z = 0;
        // `a == b` means fewer than three fields. The subtraction cannot wrap, as no accepted run
        // passes the total: with 10 steps stated and 8 read, a run of 3 is refused.
        if (a == std::string_view::npos || a == b || !number(line.substr(0, a), count) ||
            count == 0 || !number(line.substr(a + 1, b - a - 1), x, 16) ||
            !number(line.substr(b + 1), z, 16) || !std::isfinite(floatOf(x)) ||
            !std::isfinite(floatOf(z)) || count > steps - r.pushes.size()) {
            why = "line " + std::to_string(lineNo) + " is not a run of steps within the total";
            return std::nullopt;
        }
        r.pushes.insert(r.pushes.end(), count, {floatOf(x), floatOf(z)});
    }
    if (r.pushes.size() != steps) {
        why = "it holds " + std::to_string(r.pushes.size()) + " of its " + std::to_string(steps) +
              " steps";
        return std::nullopt;
    }
    return r;
}

std::uint32_t mazeId(const engine::GameObject& maze) {
    std::uint32_t h = 2166136261u;
    mixTree(h, maze);
    return h;
}

}  // namespace game
