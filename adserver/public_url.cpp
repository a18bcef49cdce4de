#include "adserver/public_url.hpp"

namespace adserver {
namespace {

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHostCharacter(char c) {
    return isAsciiAlnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
}

// RFC 3986 path characters, without the quote and the ones that end a path.
bool isPathCharacter(char c) {
    return isAsciiAlnum(c) ||
           std::string_view("-._~/%!$&()*+,;=:@").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> publicUrlRefusal(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else {
        return "it does not start with http:// or https://";
    }
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    const std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
    if (host.empty()) return "it names no host";
    for (char c : host) {
        if (c == '@') return "it holds a user name";
        if (!isHostCharacter(c)) return "its host holds a character that is not allowed there";
    }
    for (char c : path) {
        if (c == '?' || c == '#') return "it holds a query or fragment";
        if (!isPathCharacter(c)) return "its path holds a character that is not allowed there";
    }
    return std::nullopt;
}

std::string publicBase(std::string_view url) {
    while (url.ends_with('/')) url.remove_suffix(1);
    return std::string(url);
}

bool isWildcardHost(std::string_view host) {
    return host.empty() || host == "0.0.0.0" || host == "::" || host == "[::]";
}

}  // namespace adserver
