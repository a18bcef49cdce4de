#pragma once
// Which addresses the HTTP client talks to. https goes anywhere, always with certificate
// verification; plain http only to this machine, where nothing crosses a network (the embedded
// ad server and the tests). Addresses are read by libcurl's own URL parser, the one the transfer
// uses, so the host checked here is the host connected to.

#include <string>
#include <string_view>

#include "engine/core/result.hpp"

namespace engine {

// `host` as a URL spells it: "localhost" (any letter case), an IPv4 address in 127.0.0.0/8, or
// "[::1]" (also the IPv4-mapped [::ffff:127.x.y.z]). Names that merely resolve to loopback
// ("foo.localhost", a DNS entry) do not count.
bool isLoopbackHost(std::string_view host);

struct CheckedUrl {
    std::string scheme;  // lower case: "http" or "https"
    std::string host;    // as the parser normalised it ("127.1" becomes "127.0.0.1")
    std::string url;     // the normalised address to fetch
};

// The address as it will be fetched, or why the client refuses it without sending anything.
Result<CheckedUrl> checkUrl(std::string_view url);

}  // namespace engine
