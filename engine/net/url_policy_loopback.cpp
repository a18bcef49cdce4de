/*
 * Judges a host by its spelling alone, without any name lookup: first the literal name, then a
 * bracketed IPv6 address, then a dotted IPv4 address. Whatever matches none of them is not
 * loopback.
 */
#include "engine/net/url_policy.hpp"

#include <arpa/inet.h>

#include <cstring>
#include <string>

namespace engine {

bool isLoopbackHost(std::string_view host) {
    std::string name(host);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name == "localhost") return true;
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        const std::string inner = name.substr(1, name.size() - 2);
        in6_addr address{};
        if (inet_pton(AF_INET6, inner.c_str(), &address) != 1) return false;  // zone ids too
        if (IN6_IS_ADDR_LOOPBACK(&address)) return true;
        return IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr[12] == 127;
    }
    in_addr address{};
    // inet_pton takes only the full four-part form; "127.1" passes only once the URL parser has
    // expanded it.
    if (inet_pton(AF_INET, name.c_str(), &address) != 1) return false;
    unsigned char first = 0;
    std::memcpy(&first, &address.s_addr, 1);  // network byte order: the first octet comes first
    return first == 127;
}

}  // namespace engine
