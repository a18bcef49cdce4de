#pragma once
// A cpp-httplib server on 127.0.0.1 (plain or TLS) on a free port, run on its own thread for the
// length of a test, and a gate a handler can wait on so a test holds a request in flight.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

class LocalServer {
  public:
    // Plain http.
    LocalServer();
    // https with the given certificate and key.
    LocalServer(X509* certificate, EVP_PKEY* key);
    ~LocalServer();

    httplib::Server& routes() { return *server_; }
    // Starts serving; register routes first.
    void start();
    int port() const { return port_; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
    int requestCount() const { return requests_; }

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
    std::atomic<int> requests_ = 0;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed again).
int closedPort();

}  // namespace testing_support
