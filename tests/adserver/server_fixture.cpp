/*
 * Gives the ad-server tests their server, their requests and their file helpers. Both forms of
 * startServer() end in the one taking Options, which binds a loopback port of the system's
 * choosing and keeps the running server in the fixture; client(), get() and getJson() read the
 * port from there, so a test must start the server first. Each of these three builds on the one
 * before it and adds its own checks. rawRequest() goes around the HTTP client and writes bytes
 * straight to a socket.
 */
#include "server_fixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>

namespace adserver_test {

fs::path assetsFolder() {
    return fs::path(MAZE_SOURCE_ASSETS) / "adserver";
}

std::string committedSeed() {
    return readFile(assetsFolder() / "seed.sql");
}

// A file that cannot be opened gives "", the same as an empty one.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string rawRequest(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return "";
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        std::size_t sent = 0;
        while (sent < request.size()) {
            // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a write
            // to a closed connection into an error instead of a SIGPIPE that would end the test
            // program. After such an error the answer is still read, because a server may refuse a
            // request before it has taken all of it.
            ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::array<char, 4096> buf{};
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            // Waits 100 ms at most, so that a silent server cannot hold the loop past the
            // deadline.
            if (::poll(&p, 1, 100) <= 0) continue;
            ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n <= 0) break;
            response.append(buf.data(), static_cast<std::size_t>(n));
            // One answer is all these tests want; a kept-alive connection would not close.
            auto headerEnd = response.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                auto lengthAt = response.find("Content-Length: ");
                if (lengthAt != std::string::npos && lengthAt < headerEnd) {
                    // "Content-Length: " is 16 characters long. With the blank line at offset 80
                    // and a length of 20, the answer is complete at 80 + 4 + 20 = 104 bytes.
                    // Without that header, reading goes on until the server closes or the deadline
                    // passes.
                    std::size_t length = std::stoul(response.substr(lengthAt + 16));
                    if (response.size() >= headerEnd + 4 + length) break;
                }
            }
        }
    }
    ::close(fd);
    return response;
}

bool haveTool(const std::string& name) {
    // The name goes into the shell command unquoted, so it must be a plain program name.
    return runCommand("command -v " + name + " >/dev/null 2>&1").exitCode == 0;
}

// Members are destroyed in reverse order, which would remove the temporary folder before the
// server. Ending the server here lets it go while its database file still exists.
void AdServerTest::TearDown() {
    if (server) server->stop();
    server.reset();
}

void AdServerTest::startServer(const std::string& seedText) {
    adserver::Server::Options options;
    options.dbPath = dbPath();
    options.seedText = seedText.empty() ? committedSeed() : seedText;
    options.staticDir = (assetsFolder() / "static").string();
    startServer(std::move(options));
}

void AdServerTest::startServer(adserver::Server::Options options) {
    // Host and port are overwritten whatever the caller set. Port 0 lets the system pick a free
    // one, which start() returns.
    options.host = "127.0.0.1";
    options.port = 0;
    server = std::make_unique<adserver::Server>(std::move(options));
    auto started = server->start();
    ASSERT_TRUE(started.ok()) << started.error();
    ASSERT_GT(started.value(), 0);
    ASSERT_EQ(server->port(), started.value());
}

std::string AdServerTest::dbPath() const {
    return (temp.path() / "ads.db").string();
}

std::unique_ptr<adserver::Database> AdServerTest::openDatabase() const {
    adserver::Database::OpenOptions options;
    options.path = dbPath();
    // A missing file is then an error instead of a new, empty database that a test could mistake
    // for the server's.
    options.create = false;
    auto opened = adserver::Database::open(options);
    if (!opened.ok()) {
        ADD_FAILURE() << opened.error();
        return nullptr;
    }
    return std::move(opened.value());
}

TestClient AdServerTest::client() const {
    TestClient c("127.0.0.1", server->port());
    c.setTimeouts(std::chrono::seconds(2), std::chrono::seconds(5));
    return c;
}

TestResult AdServerTest::get(const std::string& pathAndQuery) const {
    auto c = client();
    auto res = c.get(pathAndQuery);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. Callers must
    // therefore check the result before using it.
    EXPECT_TRUE(res) << "no answer to " << pathAndQuery;
    return res;
}

nlohmann::ordered_json AdServerTest::getJson(const std::string& pathAndQuery,
                                             int expectedStatus) const {
    auto res = get(pathAndQuery);
    // Gives a JSON null, with the failure already recorded by get().
    if (!res) return nullptr;
    EXPECT_EQ(res->status, expectedStatus) << pathAndQuery << "\n" << res->body;
    EXPECT_EQ(res->header("Content-Type"), "application/json; charset=utf-8") << pathAndQuery;
    // The last argument turns exceptions off: a body that is no JSON comes back as a discarded
    // value, which the next line reports together with the text.
    auto doc = nlohmann::ordered_json::parse(res->body, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << pathAndQuery << " answered no JSON: " << res->body;
    return doc;
}

}  // namespace adserver_test
