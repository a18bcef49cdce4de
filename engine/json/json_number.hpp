#pragma once
// Numbers as the JSON reader converts them: to decimal text, from a string, to a 32-bit integer.
//
// Decimal text: a number written without fraction or exponent that fits 64 bits is printed exactly
// ("12", "-7", "18446744073709551615"). Any other number is printed as JavaScript's
// Number#toString does: the shortest digits that read back as the same double, "." as the decimal
// point, plain notation for magnitudes from 1e-6 up to below 1e21 and "1.5e+21" / "1e-7" beyond.
// So 12.0 and 1.2e1 give "12", 90.9 gives "90.9", -0.0 gives "0". No locale is consulted.
//
// A string counts as a decimal number when it is: optional ASCII white space, an optional "+" or
// "-", digits with an optional "." fraction (".5" and "5." count), an optional exponent ("e" or
// "E", optional sign, digits), optional white space; nothing else (no hex, no "Infinity", no
// thousands separators, no "," as decimal point).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// `value` must be finite (JSON has no other numbers).
std::string jsonNumberText(double value);
std::string jsonNumberText(std::int64_t value);
std::string jsonNumberText(std::uint64_t value);

// The value of a string that counts as a decimal number; empty otherwise. Magnitudes beyond a
// double come back as +/-infinity, those below its smallest as 0.
std::optional<double> parseDecimalNumber(std::string_view text);

// Truncated toward zero and saturated at the 32-bit bounds (infinities included).
std::int32_t truncateToInt32(double value);

}  // namespace engine
