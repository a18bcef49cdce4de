#pragma once
// A server the program talks to, as one object from the moment its base address is read: the
// address checked once (as the HTTP client will fetch it, and free of a query or a fragment, after
// which an appended path would never reach the server as a path), the certificates to trust for
// it, and every address of its requests built from it. Whoever holds one holds an address that may
// be fetched; there is no unchecked form to pass on.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/result.hpp"
#include "engine/net/http_request.hpp"

namespace engine {

class ServerEndpoint {
  public:
    // `base` as "https://host[:port][/path][/]"; refused, with why, where the HTTP client would
    // refuse it or it holds a '?' or a '#'. `caFile`: PEM certificates to trust instead of the
    // system store.
    static Result<ServerEndpoint> parse(std::string_view base,
                                        std::optional<std::string> caFile = std::nullopt);

    // The base address as it was given, for log lines.
    const std::string& base() const { return base_; }
    const std::optional<std::string>& caFile() const { return caFile_; }
    // "scheme://host[:port]" of the base address.
    std::string origin() const;

    // `path` (with its query, if any) on the server, below the base address's own path:
    // at("get?id=1") and at("/get?id=1") of "https://h/api/" are both "https://h/api/get?id=1".
    std::string at(std::string_view path) const;
    // A GET of at(path), trusting the endpoint's certificates.
    HttpRequest request(std::string_view path) const;

  private:
    ServerEndpoint(std::string base, std::optional<std::string> caFile);
    std::string base_;
    std::string root_;  // base_ without its trailing '/'s
    std::optional<std::string> caFile_;
};

}  // namespace engine
