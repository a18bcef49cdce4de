/*
 * Looks up and sets headers on requests and responses, and decodes percent-escapes in paths. The
 * readers share one linear search that ignores letter case, and setHeader compares names the same
 * way, so a header set as "content-type" is found as "Content-Type".
 */
#include "adserver/http/request.hpp"

#include <strings.h>

#include "adserver/base/query_values.hpp"

namespace adserver {
namespace {

// Equal sizes are checked first, so the comparison stays inside both views, which need not end in
// a null.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The result points into the list and holds only until the list changes; null means absent, unlike
// an empty value.
const std::string* find(const HeaderList& headers, std::string_view name) {
    for (const auto& [n, v] : headers)
        if (sameName(n, name)) return &v;
    return nullptr;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Request::header(std::string_view name) const {
    const std::string* v = find(headers, name);
    return v ? *v : std::string();
}

bool Request::hasHeader(std::string_view name) const {
    return find(headers, name) != nullptr;
}

bool Request::hasParam(std::string_view key) const {
    return parseQuery(target).contains(key);
}

void Response::setHeader(std::string_view name, std::string value) {
    for (auto& [n, v] : headers) {
        if (sameName(n, name)) {
            v = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::string(name), std::move(value));
}

void Response::setContent(std::string content, std::string_view type) {
    body = std::move(content);
    setHeader("Content-Type", std::string(type));
}

std::string Response::header(std::string_view name) const {
    const std::string* v = find(headers, name);
    return v ? *v : std::string();
}

bool Response::hasHeader(std::string_view name) const {
    return find(headers, name) != nullptr;
}

// One pass, so decoded text is not decoded again: "%2541" gives "%41".
std::string decodedPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Both digits must lie inside the path: a final "%4" is copied as it stands.
        if (path[i] == '%' && i + 2 < path.size() && hexDigit(path[i + 1]) >= 0 &&
            hexDigit(path[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, a slash.
            out += static_cast<char>(hexDigit(path[i + 1]) * 16 + hexDigit(path[i + 2]));
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

}  // namespace adserver
