/*
 * Decides whether an address may be fetched, by letting libcurl parse it and then judging the
 * parts. The parsed parts go into a CheckedUrl, the scheme rule is applied, and the host goes to
 * isLoopbackHost() when the scheme is plain http. The first rule broken ends the check with its
 * reason.
 */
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

// The string libcurl hands out belongs to the caller, so it is copied and freed here; a part the
// address lacks comes back as nullopt.
std::optional<std::string> part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

}  // namespace

Result<CheckedUrl> checkUrl(std::string_view text) {
    using Checked = Result<CheckedUrl>;
    std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url) return Checked::failure("out of memory");
    const std::string copy(text);
    // libcurl reads a C string and would stop at the first NUL, so the check would cover only the
    // front of the text.
    if (copy.size() != std::strlen(copy.c_str()))
        return Checked::failure("address contains a NUL character");
    // With flags 0 the parser does not guess a missing scheme: "example.com/x" fails here.
    if (CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0); rc != CURLUE_OK)
        return Checked::failure(std::string("malformed address: ") + curl_url_strerror(rc));
    CheckedUrl check;
    check.scheme = lowerAscii(part(url.get(), CURLUPART_SCHEME).value_or(""));
    check.host = part(url.get(), CURLUPART_HOST).value_or("");
    check.url = part(url.get(), CURLUPART_URL).value_or("");
    if (check.scheme != "https" && check.scheme != "http")
        return Checked::failure("scheme \"" + check.scheme +
                                "\" is not allowed; only https (and http to loopback hosts)");
    if (check.host.empty() || check.url.empty()) return Checked::failure("address has no host");
    if (check.scheme == "http" && !isLoopbackHost(check.host))
        return Checked::failure("plain http to " + check.host +
                                " is not allowed; only loopback hosts may use http, use https");
    return Checked::success(std::move(check));
}

}  // namespace engine
