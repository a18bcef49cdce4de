/*
 * Checks raw form strings and turns them into numbers, text, words, lists and days. A refused
 * value adds a line to the shared problems list and yields a substitute (the fallback, "" or a
 * shorter list) instead of stopping, so a caller can go through all its fields first and ask ok()
 * afterwards. The list checks split with listItems and hand the items to the single-value checks,
 * which report under the same `where`.
 */
#include "adserver/console/form_values.hpp"

#include <algorithm>

#include "adserver/base/query_values.hpp"

namespace adserver {

namespace {

bool wordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// A value for a message, cut to its first 60 bytes. The dots depend on the original size: 60 plain
// letters show whole, 61 show as 60 and "...".
std::string quotedValue(std::string_view value) {
    std::string shown(value.substr(0, 60));
    while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
        shown.pop_back();
    return "\"" + shown + (value.size() > 60 ? "...\"" : "\"");
}

}  // namespace

// Empty items are dropped: in "a, b" the comma stores "a" and the space after it finds nothing
// gathered. Order and duplicates are kept.
std::vector<std::string> listItems(std::string_view value) {
    std::vector<std::string> items;
    std::string item;
    for (char c : value) {
        if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!item.empty()) items.push_back(std::move(item));
            // A moved-from string has an unspecified value, so it is emptied before the next item
            // gathers.
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no separator after it to store it.
    if (!item.empty()) items.push_back(std::move(item));
    return items;
}

std::int64_t FormValues::number(std::string_view where, std::string_view text, std::int64_t least,
                                std::int64_t most, std::int64_t fallback) {
    std::int64_t n = 0;
    bool digits = !text.empty() && text.size() <= 12;
    bool negative = false;
    std::string_view t = text;
    if (digits && t.front() == '-') {
        negative = true;
        t.remove_prefix(1);
        // A lone "-" leaves no digits and is refused.
        digits = !t.empty();
    }
    for (char c : t) {
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        n = n * 10 + (c - '0');
    }
    // The sign goes on before the range test, so "-5" is compared as -5 with `least` and `most`.
    if (negative) n = -n;
    if (!digits || n < least || n > most) {
        problems.push_back(std::string(where) + ": " + quotedValue(text) +
                           " is not a whole number from " + std::to_string(least) + " to " +
                           std::to_string(most));
        return fallback;
    }
    return n;
}

std::string FormValues::text(std::string_view where, std::string_view value, std::size_t most,
                             bool optional) {
    // The cast matters where char is signed: the bytes of "ñ" would be negative there and pass for
    // control characters.
    const bool control = std::any_of(value.begin(), value.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if ((value.empty() && !optional) || value.size() > most || !isStorableText(value) || control) {
        // One problem a value, with size named first: a text both too long and broken over lines
        // is reported only as too long.
        problems.push_back(
            std::string(where) + ": " +
            (value.empty() ? std::string("it is empty")
                           : quotedValue(value) + " is not " +
                                 (value.size() > most ? "at most " + std::to_string(most) + " bytes"
                                                      : "plain text on one line")));
        return "";
    }
    return std::string(value);
}

std::string FormValues::word(std::string_view where, std::string_view value, std::size_t most) {
    // all_of is true of an empty range, so emptiness needs its own test.
    if (value.empty() || value.size() > most ||
        !std::all_of(value.begin(), value.end(), wordCharacter)) {
        problems.push_back(std::string(where) + ": " +
                           (value.empty()
                                ? std::string("it is empty")
                                : quotedValue(value) + " is not 1 to " + std::to_string(most) +
                                      " letters, digits, \".\", \"_\" or \"-\""));
        return "";
    }
    return std::string(value);
}

std::vector<std::string> FormValues::words(std::string_view where, std::string_view value,
                                           std::size_t most, std::size_t longest) {
    std::vector<std::string> out;
    const std::vector<std::string> items = listItems(value);
    // Too many items refuse the whole list with one problem, before any item is looked at.
    if (items.size() > most) {
        problems.push_back(std::string(where) + ": more than " + std::to_string(most));
        return out;
    }
    for (const std::string& item : items) {
        std::string w = word(where, item, longest);
        // Items are never empty, so "" here can only be a word just refused; it is left out and
        // the rest are kept.
        if (!w.empty()) out.push_back(std::move(w));
    }
    return out;
}

std::vector<std::int64_t> FormValues::numbers(std::string_view where, std::string_view value,
                                              std::size_t most, std::int64_t least,
                                              std::int64_t largest) {
    std::vector<std::int64_t> out;
    const std::vector<std::string> items = listItems(value);
    if (items.size() > most) {
        problems.push_back(std::string(where) + ": more than " + std::to_string(most));
        return out;
    }
    // Unlike words(), a refused item keeps its place, as number()'s default fallback 0, which may
    // lie outside `least` to `largest`. Check ok() before using the list.
    for (const std::string& item : items) out.push_back(number(where, item, least, largest));
    return out;
}

std::string FormValues::day(std::string_view where, std::string_view value) {
    if (value.empty()) return "";
    // Reads `n` digits at `from`, or gives -1 when the value is too short or has another character
    // there; -1 then fails the range tests below.
    auto digitsAt = [&](std::size_t from, std::size_t n) {
        if (value.size() < from + n) return -1;
        int v = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            if (value[i] < '0' || value[i] > '9') return -1;
            v = v * 10 + (value[i] - '0');
        }
        return v;
    };
    const int y = digitsAt(0, 4), m = digitsAt(5, 2), d = digitsAt(8, 2);
    const bool shape = value.size() == 10 && value[4] == '-' && value[7] == '-';
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before days[m - 1] is read, which keeps the index within the table.
    // "2023-02-29" fails as 29 > 28; "2024-02-29" passes, 2024 being a leap year.
    if (!shape || y < 2000 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) {
        problems.push_back(std::string(where) + ": " + quotedValue(value) +
                           " is not a day written YYYY-MM-DD");
        return "";
    }
    return std::string(value);
}

}  // namespace adserver
