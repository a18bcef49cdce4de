/*
 * Cuts, searches, parses and re-cases UTF-8 text without relying on a locale. The character
 * functions walk forward from the start and let characterLength decide each step, so counting,
 * cutting and case mapping agree on where a character begins. Case mapping decodes each character,
 * maps its code point and encodes it again. No state is kept between calls, and functions that
 * return a view point into the caller's text, which must outlive the result.
 */
#include "ads/mediation/text_rules.hpp"

#include <limits>

namespace ads {
namespace {

// Length in bytes of the character starting at `pos`: a valid UTF-8 sequence, else one byte.
std::size_t characterLength(std::string_view s, std::size_t pos) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and pass
    // the ASCII test below. `pos` must be inside the text.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    // The high bits of the lead byte give the length: 0xD1 is 11010001, and shifted right by 5 it
    // gives 6, so two bytes. A continuation byte matches no pattern and counts as one.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
    // A sequence cut off by the end of the text falls back to one byte, which keeps the reads
    // below in bounds.
    if (length == 1 || pos + length > s.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(pos + i) & 0xC0) != 0x80) return 1;
    return length;
}

// Expects exactly one character as measured by characterLength. For D1 80, (0x11 << 6) | 0 gives
// U+0440.
char32_t decode(std::string_view c) {
    auto b = [&](std::size_t i) { return char32_t(static_cast<unsigned char>(c[i])); };
    switch (c.size()) {
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                   (b(3) & 0x3F);
        default:
            return b(0);
    }
}

// The reverse of decode: U+0420 becomes D0 A0, from 0xC0 | 0x10 and 0x80 | 0x20.
void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

char32_t toLower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;     // Latin-1
    // 0x3A2 is unassigned; shifted, it would turn into final sigma, 0x3C2.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Greek
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;  // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Undoes toLower range by range, so a change to one needs its counterpart in the other. Final
// sigma (0x3C2) and the division sign (0xF7) have no partner here and stay.
char32_t toUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

template <typename Map>
std::string mapCharacters(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t n = characterLength(s, pos);
        std::string_view c = s.substr(pos, n);
        // Encoding a stray byte would change the text: a lone E9 would be read as U+00E9 and come
        // out as two bytes.
        if (n == 1 && static_cast<unsigned char>(c[0]) >= 0x80)
            out += c;  // a stray byte stays as it was
        else
            encode(map(decode(c)), out);
        pos += n;
    }
    return out;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::vector<std::string> split(std::string_view s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(s.substr(start));
            return parts;
        }
        parts.emplace_back(s.substr(start, at - start));
        // May equal s.size() after a trailing separator; find then reports nothing and substr
        // gives the last, empty part.
        start = at + 1;
    }
}

std::string replaceAll(std::string_view s, std::string_view what, std::string_view with) {
    // An empty `what` is found at every position without moving `start`, so the loop would not
    // end.
    if (what.empty()) return std::string(s);
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = s.find(what, start)) != std::string_view::npos;) {
        out.append(s.substr(start, at - start)).append(with);
        // The search goes on in the source, past the match, so inserted text is not scanned again
        // even when `with` contains `what`.
        start = at + what.size();
    }
    out.append(s.substr(start));
    return out;
}

std::optional<std::int32_t> parseInt32(std::string_view s) {
    std::size_t i = 0, end = s.size();
    while (i < end && isSpace(s[i])) ++i;
    while (end > i && isSpace(s[end - 1])) --end;
    bool negative = false;
    if (i < end && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Catches empty text, blanks and a sign with no digits.
    if (i == end) return std::nullopt;
    std::int64_t value = 0;
    for (; i < end; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        value = value * 10 + (s[i] - '0');
        // Lets 2147483648 through so that "-2147483648" can be read; the check after the sign
        // refuses the positive one. Testing at each digit also keeps the 64-bit value from
        // overflowing.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return std::int32_t(value);
}

std::string lowerCase(std::string_view s) {
    return mapCharacters(s, toLower);
}

std::string upperCase(std::string_view s) {
    return mapCharacters(s, toUpper);
}

std::size_t characterCount(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < s.size(); pos += characterLength(s, pos)) ++count;
    return count;
}

std::string_view firstCharacters(std::string_view s, std::size_t count) {
    std::size_t pos = 0;
    for (; pos < s.size() && count > 0; --count) pos += characterLength(s, pos);
    return s.substr(0, pos);
}

std::optional<std::string_view> withoutOuterCharacters(std::string_view s) {
    // Walk forward: a continuation byte cannot tell from the end where its character starts.
    std::size_t first = 0, last = 0, count = 0;
    for (std::size_t pos = 0; pos < s.size(); pos += characterLength(s, pos), ++count) {
        if (count == 1) first = pos;
        last = pos;
    }
    // With exactly two characters, `first` equals `last` and the result is an empty view, not
    // none. For "«ok»" the offsets are 2 and 4, which leaves "ok".
    if (count < 2) return std::nullopt;
    return s.substr(first, last - first);
}

}  // namespace ads
