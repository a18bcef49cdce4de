#pragma once
// Percent-encoding for values the program puts into a query string (RFC 3986): the unreserved
// characters A-Z a-z 0-9 - . _ ~ stay as they are, every other byte becomes %XX (upper-case
// hex), so "a b&c=ü" becomes "a%20b%26c%3D%C3%BC". Fixed parts of an address are written as they
// are and need no encoding.

#include <string>
#include <string_view>

namespace engine {

std::string urlEncode(std::string_view value);

}  // namespace engine
