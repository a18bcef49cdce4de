#pragma once
// The text rules the ad layer reads its settings and server documents with. "Character" means a
// Unicode code point of UTF-8 text (a byte that does not start a valid sequence counts as one
// character), so "the first two characters" of "русский" are "ру", never half a letter.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ads {

// Splits at every `separator`; empty parts stay ("a--b" gives "a", "", "b"; "" gives one "").
std::vector<std::string> split(std::string_view s, char separator);

// Every non-overlapping occurrence of `what`, left to right, replaced in one pass ("ppxx" with
// "px" removed gives "px").
std::string replaceAll(std::string_view s, std::string_view what, std::string_view with);

// A decimal 32-bit integer: optional ASCII white space, an optional "+" or "-", ASCII digits,
// optional white space; nothing else. None when it is not one or does not fit.
std::optional<std::int32_t> parseInt32(std::string_view s);

// Letter case of ASCII, Latin-1, Greek and Cyrillic letters; other characters stay as they are.
std::string lowerCase(std::string_view s);
std::string upperCase(std::string_view s);

std::size_t characterCount(std::string_view s);
// The first `count` characters (all of them when there are fewer).
std::string_view firstCharacters(std::string_view s, std::size_t count);
// Without its first and last character; none when it has fewer than two.
std::optional<std::string_view> withoutOuterCharacters(std::string_view s);

}  // namespace ads
