#pragma once
// A request as the routes see it, and the answer they give: plain values, read and written by
// the transport (http_server.hpp), so no route depends on how bytes reach the socket.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace adserver {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;         // as the client wrote it: "GET", "POST", "BREW"
    std::string target;         // "/path?query", as written
    std::string path;           // the target's path, percent-decoded ("+" stays "+")
    int version = 11;           // 10 or 11
    HeaderList headers;         // in the order they came
    std::string body;           // empty unless the route takes one
    std::string remoteAddress;  // the client's address ("127.0.0.1", "::1")

    // The first value of header `name` (any case), or "".
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // Whether the target's query holds `key`.
    bool hasParam(std::string_view key) const;
};

struct Response {
    int status = 200;
    HeaderList headers;
    std::string body;
    // Closes the connection once this answer is written.
    bool close = false;

    // Sets header `name`, replacing any value it had.
    void setHeader(std::string_view name, std::string value);
    // The body and its Content-Type.
    void setContent(std::string content, std::string_view type);
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

// Hands a request's answer to its connection. Call it once, from any thread.
using Reply = std::function<void(Response)>;

// `path` with its %XX escapes decoded; a malformed escape stays as written.
std::string decodedPath(std::string_view path);

}  // namespace adserver
