/*
 * Encodes byte by byte with no notion of characters, so a multi-byte UTF-8 character becomes
 * several %XX groups.
 */
#include "engine/net/url_encode.hpp"

namespace engine {

std::string urlEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // Unsigned, because a negative char shifted right would index outside kHex; 0xC3 gives
        // entries 12 and 3, "%C3".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace engine
