#pragma once
// Reading the console's form fields into settings: each value checked, and a line saying what is
// wrong and where for each that is not (the page shows them all at once). The rules keep what
// the game sends on unescaped (placement ids, categories, resource and campaign ids go into its
// request addresses as they are) to characters that survive that.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace adserver {

class FormValues {
  public:
    std::vector<std::string> problems;

    // A whole number from `least` to `most`; `fallback` (and a problem) otherwise.
    std::int64_t number(std::string_view where, std::string_view text, std::int64_t least,
                        std::int64_t most, std::int64_t fallback = 0);
    // Text of 1 to `most` bytes (0 to `most` when `optional`), UTF-8 without control characters.
    std::string text(std::string_view where, std::string_view value, std::size_t most,
                     bool optional = false);
    // 1 to `most` letters, digits, ".", "_" or "-": what may travel in an address unescaped.
    std::string word(std::string_view where, std::string_view value, std::size_t most);
    // A list written "a, b c" (commas or spaces between), each item a word; at most `most`.
    std::vector<std::string> words(std::string_view where, std::string_view value, std::size_t most,
                                   std::size_t longest);
    std::vector<std::int64_t> numbers(std::string_view where, std::string_view value,
                                      std::size_t most, std::int64_t least, std::int64_t largest);
    // "" or a calendar day "YYYY-MM-DD".
    std::string day(std::string_view where, std::string_view value);

    bool ok() const { return problems.empty(); }
};

// The items of a list written "a, b c".
std::vector<std::string> listItems(std::string_view value);

}  // namespace adserver
