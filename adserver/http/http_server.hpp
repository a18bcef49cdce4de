#pragma once
// The server's HTTP/1.1 transport, on Boost.Beast's parser and Boost.Asio's sockets. A few I/O
// threads each run their own event loop with their own listening socket on the one port
// (SO_REUSEPORT), and serve every connection the kernel hands that socket: a connection costs no
// thread while it waits, so idle and slow clients delay no one.
//
// Every limit is set here, once, for every route:
//   - the whole request head (request line and headers, at most 16 KiB; a target of at most
//     8 KiB) must arrive within the head deadline (10 s), however slowly it drips: from the
//     connection's start for its first request, from its first byte for a later one;
//   - a kept-alive connection waits at most the keep-alive time for its next request;
//   - past the connection cap a new connection gets a 503 and is closed;
//   - the body a route takes (HttpHandler::intake) is checked against the head before a byte of
//     it is read: 413 past the route's limit, 411 without a length, 400 (and closed) for two
//     Content-Length fields, for Content-Length with Transfer-Encoding, for a transfer coding
//     other than chunked, and for a body on a route that takes none;
//   - HTTP/1.1 without Host is refused (400); HTTP/1.0 and pipelined requests are served in order.
// A connection whose request was refused before its body was read is closed once the refusal is
// written, so nothing it still sends is taken for a request.
//
// Answers are written by the connection's own thread. A handler may answer at once, or later
// from any thread (a database worker, the event writer): the answer is handed back to the
// connection's loop.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "adserver/http/request.hpp"
#include "engine/core/result.hpp"

namespace adserver {

// What a route does with a request whose head has been read.
struct Intake {
    // An answer to send without reading the body (a method the route does not serve).
    std::optional<Response> refusal;
    // The most body the route takes; 0: it takes none.
    std::size_t bodyLimit = 0;
    // Kept by the connection until the answer is written or the connection closes, whichever
    // comes first: a route that takes large bodies counts, with it, how many it is reading and
    // holding at once.
    std::shared_ptr<const void> hold;
};

class HttpHandler {
  public:
    virtual ~HttpHandler() = default;
    // The head of a request (its body not yet read, `body` empty).
    virtual Intake intake(const Request& head) = 0;
    // A whole request; `reply` gets its answer, now or later, from any thread. The request
    // stays as it is until then (its connection holds it, and the reply holds the connection).
    virtual void handle(const Request& request, Reply reply) = 0;
    // The answer to a request the transport refuses itself (a malformed head, a limit).
    virtual Response refusal(int status, std::string_view message) = 0;
    // After each answer is written; `request` may be partial (a head that could not be read).
    virtual void answered(const Request& request, int status) = 0;
};

struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    int threads = 1;
    std::size_t maxConnections = 20000;
    std::chrono::milliseconds keepAlive{1000};
    std::chrono::milliseconds headDeadline{10000};
    // A client that does not take an answer (or a request's body) within this is dropped.
    std::chrono::milliseconds ioDeadline{10000};
    std::size_t headerLimit = 16 * 1024;
    std::size_t targetLimit = 8 * 1024;
    // Both set: https with this certificate chain and private key (PEM files).
    std::string certFile;
    std::string keyFile;
    // Headers every answer carries (the routes' own come first).
    HeaderList defaultHeaders;
};

class HttpServer {
  public:
    explicit HttpServer(HttpSettings settings);
    ~HttpServer();  // stop()
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens: the bound port, or why it cannot. Clients may connect from here on;
    // they wait until serve().
    engine::Result<int> listen();
    // Starts the I/O threads, handing every request to `handler` (which must outlive them).
    void serve(HttpHandler& handler);
    // Stops accepting, closes the connections that wait for a request, lets the requests in
    // flight be answered (at most `grace`), then ends the threads. An answer handed over later
    // is dropped; whatever may still reply must have stopped before the server is destroyed.
    // Safe to call twice.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(10));

    // Connections open now (refused ones not counted).
    std::size_t openConnections() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// How many cores this process may run on (its affinity), at least 1.
int usableCores();

}  // namespace adserver
