#pragma once
// Shared pieces of the ad-server tests: a temporary folder, a server on a free loopback port,
// plain requests to it, and running command-line tools.

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "adserver/server.hpp"

namespace adserver_test {

namespace fs = std::filesystem;

fs::path assetsFolder();  // the committed assets/adserver
std::string committedSeed();
std::string readFile(const fs::path& file);
void writeFile(const fs::path& file, const std::string& text);

class TempDir {
  public:
    TempDir();
    ~TempDir();
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Sends `request` as it is over a new loopback connection and returns everything the server
// wrote back before closing (or within two seconds). For requests no well-behaved client sends.
std::string rawRequest(int port, const std::string& request);

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output
};
// Runs a shell command line and collects its standard output.
CommandResult runCommand(const std::string& commandLine);
bool haveTool(const std::string& name);
std::string shellQuote(const std::string& text);

class AdServerTest : public ::testing::Test {
  protected:
    void TearDown() override;

    // Starts a server on a free port of 127.0.0.1 over the committed static folder, with the
    // committed seed unless other seed SQL is given. Fails the test if it does not start.
    void startServer(const std::string& seedText = "");
    void startServer(adserver::Server::Options options);

    httplib::Client client() const;
    // GET that must answer; returns the response (status and body).
    httplib::Result get(const std::string& pathAndQuery) const;
    // GET whose body must be JSON; checks the status too.
    nlohmann::ordered_json getJson(const std::string& pathAndQuery, int expectedStatus = 200) const;

    std::unique_ptr<adserver::Server> server;
    TempDir temp;
};

}  // namespace adserver_test
