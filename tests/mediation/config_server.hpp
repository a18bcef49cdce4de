#pragma once
// A cpp-httplib server on 127.0.0.1 (a free port, its own thread) that answers the app
// configuration endpoint with whatever body the test sets, and records what it was asked.

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mediation_test {

class ConfigServer {
  public:
    ConfigServer();
    ~ConfigServer();

    void setBody(std::string body, int status = 200);
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;
    // Path and query of every request so far.
    std::vector<std::string> requests() const;

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::string body_;
    int status_ = 200;
    std::vector<std::string> requests_;
};

}  // namespace mediation_test
