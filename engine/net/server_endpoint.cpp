/*
 * Turns a base address into request addresses. parse() is the only way in from outside, since the
 * constructor is private; the constructor trims the base once, and origin(), at() and request()
 * then work by plain string joins on the trimmed root, with no further check.
 */
#include "engine/net/server_endpoint.hpp"

#include <utility>

#include "engine/net/url_policy.hpp"

namespace engine {

Result<ServerEndpoint> ServerEndpoint::parse(std::string_view base,
                                             std::optional<std::string> caFile) {
    if (base.find_first_of("?#") != std::string_view::npos)
        return Result<ServerEndpoint>::failure(
            "a base address holds no query or fragment ('?' or '#')");
    if (Result<CheckedUrl> check = checkUrl(base); !check.ok())
        return Result<ServerEndpoint>::failure(check.error());
    // The text is kept as the caller spelled it; the normalised address in the check result is
    // dropped.
    return Result<ServerEndpoint>::success(ServerEndpoint(std::string(base), std::move(caFile)));
}

// root_ is copied from base_, which works because the class declares base_ first.
ServerEndpoint::ServerEndpoint(std::string base, std::optional<std::string> caFile)
    : base_(std::move(base)), root_(base_), caFile_(std::move(caFile)) {
    while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

std::string ServerEndpoint::origin() const {
    const std::size_t scheme = root_.find("://");
    const std::size_t path = root_.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return root_.substr(0, path);
}

std::string ServerEndpoint::at(std::string_view path) const {
    while (path.starts_with('/')) path.remove_prefix(1);
    return root_ + "/" + std::string(path);
}

HttpRequest ServerEndpoint::request(std::string_view path) const {
    HttpRequest request;
    request.url = at(path);
    request.caFile = caFile_;
    return request;
}

}  // namespace engine
