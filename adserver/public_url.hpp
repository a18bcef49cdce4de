#pragma once
// The public base address: where clients reach the server, the base of every page address it
// writes into campaign documents ("https://ads.example.org", "https://cdn.example.org/house").
// It is configuration, never taken from a request: a client's Host header would otherwise end up
// in the addresses other clients are handed.

#include <optional>
#include <string>
#include <string_view>

namespace adserver {

// Why `url` cannot be the public base address, or nothing when it can: "http://" or "https://",
// a host (name, IPv4 or bracketed IPv6) with an optional port, and an optional path of plain URL
// characters; no user name, query, fragment, blank, quote or control character.
std::optional<std::string> publicUrlRefusal(std::string_view url);

// The base without its trailing slashes, ready for a path to follow.
std::string publicBase(std::string_view url);

// Whether `host` listens on every address ("0.0.0.0", "::"), which no client can be sent to.
bool isWildcardHost(std::string_view host);

}  // namespace adserver
