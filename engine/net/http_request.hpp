#pragma once
// One HTTP GET as the client takes it and the answer it delivers.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace engine {

struct HttpRequest {
    // https://... for any host; http://... only for loopback hosts (see url_policy.hpp).
    std::string url;
    // Both must be positive; a request without them is refused.
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    // A body longer than this ends the transfer with BodyTooLarge.
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
    // PEM file of the certificates to trust instead of the system store.
    std::optional<std::string> caFile;
};

enum class HttpFailure {
    None,          // a response arrived, whatever its status
    Refused,       // not sent: the address breaks the rules (scheme, plain http, timeouts)
    Connect,       // the host could not be resolved or reached
    Timeout,       // the connect or the total timeout passed
    Tls,           // the TLS handshake failed, certificate verification included
    BodyTooLarge,  // the body passed maxBodyBytes
    Other,         // anything else the transfer reported
};

struct HttpResponse {
    // The HTTP status of the response, 0 when none arrived. A 404 or 500 is a response like any
    // other: failure stays None and the body is delivered.
    int status = 0;
    // Empty whenever failure is not None: a partial body is never handed on.
    std::string body;
    HttpFailure failure = HttpFailure::None;
    // What went wrong, for the log; empty when failure is None.
    std::string error;

    bool ok() const { return failure == HttpFailure::None; }
};

}  // namespace engine
