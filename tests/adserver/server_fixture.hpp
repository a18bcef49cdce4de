#pragma once
// Shared pieces of the ad-server tests: a server on a free loopback port over a temporary
// folder, plain requests to it, and the command-line tools they run.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "adserver/server.hpp"
#include "adserver/storage/database.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_client.hpp"

namespace adserver_test {

namespace fs = std::filesystem;

fs::path assetsFolder();  // the committed assets/adserver
std::string committedSeed();
std::string readFile(const fs::path& file);
void writeFile(const fs::path& file, const std::string& text);

using testing_support::CommandResult;
using testing_support::runCommand;
using testing_support::shellQuote;
using testing_support::TempFolder;
using testing_support::TestClient;
using testing_support::TestResult;

// Sends `request` as it is over a new loopback connection and returns everything the server
// wrote back before closing (or within two seconds). For requests no well-behaved client sends.
std::string rawRequest(int port, const std::string& request);

bool haveTool(const std::string& name);

class AdServerTest : public ::testing::Test {
  protected:
    void TearDown() override;

    // Starts a server on a free port of 127.0.0.1 over the committed static folder, with the
    // committed seed unless other seed SQL is given. Fails the test if it does not start.
    void startServer(const std::string& seedText = "");
    void startServer(adserver::Server::Options options);

    TestClient client() const;
    // GET that must answer; returns the response (status and body).
    TestResult get(const std::string& pathAndQuery) const;
    // GET whose body must be JSON; checks the status too.
    nlohmann::ordered_json getJson(const std::string& pathAndQuery, int expectedStatus = 200) const;

    // The server's database file in the temporary folder, and that file opened as it is (null,
    // with the test failed, when it cannot be opened).
    std::string dbPath() const;
    std::unique_ptr<adserver::Database> openDatabase() const;

    std::unique_ptr<adserver::Server> server;
    TempFolder temp;
};

}  // namespace adserver_test
