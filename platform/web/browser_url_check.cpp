// engine::checkUrl in a browser page, with the browser's own URL parser (the one its fetch()
// and its iframes use, so the host checked is the host reached). https goes anywhere; plain http
// only to this machine, as everywhere, and to the site that served the page: a page loaded over
// plain http from a machine on the same network (a phone playing from a computer on its Wi-Fi)
// reaches its own server the way it was itself reached, and nothing else.

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/net/url_policy.hpp"

namespace engine {
namespace {

// The address's scheme, host and normalised form as "scheme\nhost\nhref\nsameOrigin", or ""
// when the browser cannot read it.
// clang-format off
EM_JS(char*, parseUrl, (const char* text), {
    var parsed;
    try {
        parsed = new URL(UTF8ToString(text));
    } catch (error) {
        parsed = null;
    }
    var out = "";
    if (parsed) {
        var same = typeof location !== "undefined" && parsed.origin === location.origin;
        out = parsed.protocol.slice(0, -1) + "\n" + parsed.hostname + "\n" + parsed.href + "\n" +
              (same ? "1" : "0");
    }
    var size = lengthBytesUTF8(out) + 1;
    var buffer = _malloc(size);
    stringToUTF8(out, buffer, size);
    return buffer;
});
// clang-format on

}  // namespace

Result<CheckedUrl> checkUrl(std::string_view text) {
    using Checked = Result<CheckedUrl>;
    const std::string copy(text);
    if (copy.find('\0') != std::string::npos)
        return Checked::failure("address contains a NUL character");
    char* parsed = parseUrl(copy.c_str());
    std::string fields(parsed);
    std::free(parsed);
    if (fields.empty()) return Checked::failure("malformed address");
    CheckedUrl check;
    std::size_t a = fields.find('\n'), b = fields.find('\n', a + 1), c = fields.rfind('\n');
    check.scheme = fields.substr(0, a);
    check.host = fields.substr(a + 1, b - a - 1);
    check.url = fields.substr(b + 1, c - b - 1);
    const bool pageOrigin = fields.substr(c + 1) == "1";
    // The browser writes IPv6 hosts with their brackets, as the loopback check expects.
    if (check.scheme != "https" && check.scheme != "http")
        return Checked::failure("scheme \"" + check.scheme +
                                "\" is not allowed; only https (and http to loopback hosts or the "
                                "page's own site)");
    if (check.host.empty() || check.url.empty()) return Checked::failure("address has no host");
    if (check.scheme == "http" && !isLoopbackHost(check.host) && !pageOrigin)
        return Checked::failure("plain http to " + check.host +
                                " is not allowed; only loopback hosts and the page's own site may "
                                "use http, use https");
    return Checked::success(std::move(check));
}

}  // namespace engine
