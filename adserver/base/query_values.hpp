#pragma once
// Reading the values a client put in a query or a header. Strict on purpose: a value that is not
// what we expect is refused with a reason, never guessed at.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace adserver {

// The longest query value we take; longer ones are refused.
inline constexpr std::size_t kMaxQueryValue = 256;

// Query values by key, repeated keys kept in order.
using QueryParams = std::multimap<std::string, std::string, std::less<>>;

// The query of a request target ("/path?a=1&b=2"): pairs split at "&", each at its first "="
// (so a value may itself hold "="), keys and values percent-decoded with "+" read as a space.
// A malformed escape is kept as written.
QueryParams parseQuery(std::string_view target);
std::string percentDecode(std::string_view text);

// A decimal app id (optional "-", digits only, within 32 bits), as the game writes it.
std::optional<std::int64_t> parseAppId(std::string_view text);

std::string upperAscii(std::string_view text);
std::string lowerAscii(std::string_view text);

// Event names are short lower-case words with underscores ("impresion", "click").
bool isEventName(std::string_view text);

// Impression ids are 1 to 64 letters, digits, "-" and "_" (the app writes 32 hex digits).
bool isImpressionId(std::string_view text);

// Text every storage keeps as it is: well-formed UTF-8 without a NUL byte. (PostgreSQL refuses
// anything else; SQLite would store it, and the two would count differently.)
bool isStorableText(std::string_view text);

}  // namespace adserver
