#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (plain or TLS) on a free port, for the tests of HTTP
// clients: routes by method GET and a path pattern (a regular expression over the whole path),
// a thread for each connection for the length of a test, and a gate a handler can wait on so a
// test holds a request in flight.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class Gate {
  public:
    // Waits until opened, or `limit` passed (so a failing test cannot hang the handler forever).
    void wait(std::chrono::milliseconds limit = std::chrono::seconds(10));
    void open();
    bool waitForArrivals(int count, std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::atomic<int> arrived_ = 0;
};

struct LocalRequest {
    std::string target;                // "/path?query", as the client wrote it
    std::string path;                  // without the query
    std::vector<std::string> matches;  // the route pattern's groups; [0] is the whole path
    std::vector<std::pair<std::string, std::string>> headers;
    // The decoded value of query key `key`, or "".
    std::string param(const std::string& key) const;
};

struct LocalResponse {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    bool chunked = false;  // the body goes out in chunks
    bool close = false;    // the connection closes after this answer

    void setContent(std::string content, std::string type) {
        body = std::move(content);
        contentType = std::move(type);
    }
    void redirect(const std::string& url) {
        status = 302;
        headers.emplace_back("Location", url);
    }
};

using LocalHandler = std::function<void(const LocalRequest&, LocalResponse&)>;

class LocalServer {
  public:
    // Plain http.
    LocalServer();
    // https with the given certificate and key.
    LocalServer(X509* certificate, EVP_PKEY* key);
    ~LocalServer();

    // Answers GET requests whose whole path matches `pattern`; register routes before start().
    void get(const std::string& pattern, LocalHandler handler);
    // Starts serving.
    void start();
    int port() const { return port_; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
    int requestCount() const { return requests_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    std::atomic<int> requests_ = 0;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed again).
int closedPort();

}  // namespace testing_support
