/*
 * Turns numbers into text and text into numbers without consulting the locale. A double becomes
 * text by taking its shortest round-trip digits from std::to_chars and placing the decimal point
 * by hand, while integers are printed exactly. In the other direction a hand-written scan first
 * checks the string against the accepted grammar and std::from_chars then computes the value, so a
 * partly numeric string gives no number. The functions share no state, and numbers too large or
 * too small end as infinity, zero or a saturated bound instead of an error.
 */
#include "engine/json/json_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace engine {
namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

template <typename Integer>
std::string integerText(Integer value) {
    // The longest 64-bit integer takes 20 characters, so the conversion cannot run out of room and
    // its error code needs no check.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string jsonNumberText(std::int64_t value) {
    return integerText(value);
}
std::string jsonNumberText(std::uint64_t value) {
    return integerText(value);
}

std::string jsonNumberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (value == 0) return "0";  // -0 too, as JavaScript prints it
    std::string out;
    if (value < 0) {
        out += '-';
        value = -value;
    }
    if (std::isinf(value)) return out + "Infinity";

    // The shortest round-trip digits come out as d[.ddd]e(+|-)XX; rearrange them the way
    // ECMAScript's Number::toString does.
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePos = scientific.find('e');
    std::string digits(1, scientific[0]);
    // A single digit comes without a point, which puts 'e' at index 1: "5e+00" gives "5", while
    // "9.09e+01" gives "909".
    if (ePos > 1) digits.append(scientific.substr(2, ePos - 2));
    int exponent = 0;
    std::string_view exponentText = scientific.substr(ePos + 1);
    const bool negativeExponent = exponentText.front() == '-';
    // std::from_chars rejects a leading '+', so the sign is cut off here and applied afterwards.
    exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    if (negativeExponent) exponent = -exponent;

    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // value = 0.digits * 10^n
    // 1200 has digits "12" and n = 4, so two zeros are appended.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // 90.9 has digits "909" and n = 2, so the point goes after "90".
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.00025 has digits "25" and n = -3, so three zeros follow the point.
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        // 1e-7 (n = -6) and 1.5e21 (n = 22) both land here; the printed exponent is n - 1 because
        // one digit stands before the point.
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += n - 1 < 0 ? '-' : '+';
        out += integerText(std::abs(n - 1));
    }
    return out;
}

std::optional<double> parseDecimalNumber(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);

    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t numberStart = i;

    // Order of magnitude of the first significant digit, kept to tell an overflow from an
    // underflow when the value leaves a double's range.
    long long order = 0;
    // Leading zeros do not count: "120" ends with order 3, "0.005" with order -2.
    bool seenSignificant = false;
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        if (seenSignificant || text[i] != '0') {
            seenSignificant = true;
            ++order;
        }
        ++mantissaDigits;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            if (!seenSignificant) {
                if (text[i] != '0')
                    seenSignificant = true;
                else
                    --order;
            }
            ++mantissaDigits;
            ++i;
        }
    }
    // Refuses "", "-", "." and "e5", which have no digit before any exponent.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        std::size_t exponentDigits = 0;
        long long exponent = 0;
        while (i < text.size() && isDigit(text[i])) {
            // Further digits are checked but no longer added, so a very long exponent cannot
            // overflow the integer.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
            ++exponentDigits;
            ++i;
        }
        if (exponentDigits == 0) return std::nullopt;
        order += negativeExponent ? -exponent : exponent;
    }
    if (i != text.size()) return std::nullopt;
    // Zero is answered before order is used, since order means nothing without a significant
    // digit; "0e999" is 0.
    if (!seenSignificant) return negative ? -0.0 : 0.0;

    double value = 0;
    const char* first = text.data() + numberStart;
    const char* last = text.data() + text.size();
    auto result = std::from_chars(first, last, value, std::chars_format::general);
    // std::from_chars leaves value untouched here, so order decides: "1e400" has order 401 and
    // gives infinity, "1e-400" has order -399 and gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc() || result.ptr != last) {
        return std::nullopt;  // not expected after the check above; refuse rather than guess
    }
    return negative ? -value : value;
}

std::int32_t truncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    // Both bounds are tested before the cast, because converting a double outside the target range
    // is undefined behaviour.
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);  // truncates toward zero
}

}  // namespace engine
