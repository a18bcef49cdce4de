#pragma once
// A local server that answers the app configuration endpoint with whatever body the test sets,
// and records what it was asked.

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/local_server.hpp"

namespace mediation_test {

class ConfigServer {
  public:
    ConfigServer();

    void setBody(std::string body, int status = 200);
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;
    // Path and query of every request so far.
    std::vector<std::string> requests() const;

  private:
    mutable std::mutex mutex_;
    std::string body_;
    int status_ = 200;
    std::vector<std::string> requests_;
    // Last, so it stops before what its handler uses goes.
    testing_support::LocalServer server_;
};

}  // namespace mediation_test
