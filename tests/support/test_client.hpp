#pragma once
// An HTTP/1.1 client for tests that talk to a server on loopback (or https with a CA file to
// trust), on libcurl: one request at a time, each within a time limit, on one connection kept
// open while the server keeps it (unless told to close after each request).

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using TestHeaders = std::vector<std::pair<std::string, std::string>>;

struct TestAnswer {
    int status = 0;
    TestHeaders headers;
    std::string body;
    // The first value of header `name` (any case), or "".
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

// An answer, or why none came.
class TestResult {
  public:
    explicit TestResult(TestAnswer answer) : answer_(std::move(answer)) {}
    explicit TestResult(std::string error) : error_(std::move(error)) {}
    explicit operator bool() const { return answer_.has_value(); }
    const TestAnswer* operator->() const { return &*answer_; }
    const TestAnswer& operator*() const { return *answer_; }
    const std::string& error() const { return error_; }

  private:
    std::optional<TestAnswer> answer_;
    std::string error_;
};

class TestClient {
  public:
    TestClient(std::string host, int port);
    // "http://host:port" or "https://host:port".
    explicit TestClient(const std::string& baseUrl);
    ~TestClient();
    TestClient(TestClient&&) noexcept;
    TestClient& operator=(TestClient&&) noexcept;

    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds answer);
    // Keeps the connection for the next request (default: each request on a new connection,
    // which it asks the server to close).
    void setKeepAlive(bool keep);
    // https: the server's certificate must verify against this PEM file.
    void trustCertificates(const std::string& caFile);

    TestResult get(const std::string& target, const TestHeaders& headers = {});
    TestResult head(const std::string& target, const TestHeaders& headers = {});
    TestResult post(const std::string& target, const std::string& body,
                    const std::string& contentType, const TestHeaders& headers = {});

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
