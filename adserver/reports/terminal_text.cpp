#include "adserver/reports/terminal_text.hpp"

#include <locale.h>
#include <clocale>
#include <cwchar>

namespace adserver {
namespace {

constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point that starts at `text[i]`, and its length in `length`; kNotUtf8 (length 1) for
// a byte that does not start a well-formed sequence: overlong forms and surrogates included.
char32_t decodeUtf8(std::string_view text, std::size_t i, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return kNotUtf8;
    }
    if (i + extra >= text.size()) return kNotUtf8;
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return kNotUtf8;
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kNotUtf8;
    length = extra + 1;
    return cp;
}

bool actsOnTerminal(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) ||       // C0, DEL, C1
           cp == 0x061C || cp == 0x200E || cp == 0x200F ||  // bidirectional marks
           (cp >= 0x202A && cp <= 0x202E) ||                // embeddings and overrides
           (cp >= 0x2066 && cp <= 0x2069);                  // isolates
}

// Widths come from the C library's Unicode tables, read through a UTF-8 locale of its own so the
// process's locale does not matter. Without one, every character counts as one column.
locale_t utf8Locale() {
    static const locale_t locale = [] {
        locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return l ? l : ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t(0));
    }();
    return locale;
}

}  // namespace

std::string terminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t cp = decodeUtf8(text, i, length);
        if (cp == kNotUtf8 || actsOnTerminal(cp)) {
            out += '?';
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::size_t terminalColumns(std::string_view text) {
    const locale_t locale = utf8Locale();
    const locale_t previous = locale ? ::uselocale(locale) : locale_t(0);
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t cp = decodeUtf8(text, i, length);
        i += length;
        const int width = locale ? ::wcwidth(static_cast<wchar_t>(cp)) : 1;
        columns += width > 0 ? std::size_t(width) : 0;
    }
    if (locale) ::uselocale(previous);
    return columns;
}

}  // namespace adserver
