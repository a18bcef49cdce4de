#include "engine/net/url_policy.hpp"

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace engine {
namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

}  // namespace

UrlCheck checkUrl(std::string_view text) {
    UrlCheck check;
    std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url) {
        check.refusal = "out of memory";
        return check;
    }
    const std::string copy(text);
    if (copy.size() != std::strlen(copy.c_str())) {
        check.refusal = "address contains a NUL character";
        return check;
    }
    if (CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0); rc != CURLUE_OK) {
        check.refusal = std::string("malformed address: ") + curl_url_strerror(rc);
        return check;
    }
    check.scheme = lowerAscii(part(url.get(), CURLUPART_SCHEME).value_or(""));
    check.host = part(url.get(), CURLUPART_HOST).value_or("");
    check.url = part(url.get(), CURLUPART_URL).value_or("");
    if (check.scheme != "https" && check.scheme != "http") {
        check.refusal = "scheme \"" + check.scheme +
                        "\" is not allowed; only https (and http to "
                        "loopback hosts)";
    } else if (check.host.empty() || check.url.empty()) {
        check.refusal = "address has no host";
    } else if (check.scheme == "http" && !isLoopbackHost(check.host)) {
        check.refusal = "plain http to " + check.host +
                        " is not allowed; only loopback hosts may use http, use https";
    }
    return check;
}

}  // namespace engine
