// Clients that do not play by the rules: malformed, ambiguous and oversized requests are refused
// and never taken for another request; slow drips, huge bodies and connection floods cost the
// server a bounded amount while a normal client is still served; password guessing is paced per
// address and the dashboard's forms are taken only from its own pages.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dashboard_fixture.hpp"

namespace adserver_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A raw loopback connection, from `source` (any 127.x.y.z address).
int rawConnection(int port, const char* source = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What the server wrote back to some bytes, and whether it closed the connection.
struct Exchange {
    std::string received;
    bool closed = false;

    int status() const {
        return received.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(received.c_str() + 9) : 0;
    }
    // Answers in what came back, one after the other, each with its Content-Length.
    int answers() const {
        int n = 0;
        for (std::size_t at = 0; at < received.size() && received.compare(at, 9, "HTTP/1.1 ") == 0;
             ++n) {
            const auto end = received.find("\r\n\r\n", at);
            if (end == std::string::npos) return n + 1;
            const auto length = received.find("\r\nContent-Length: ", at);
            at = end + 4;
            if (length != std::string::npos && length < end)
                at += std::stoul(received.substr(length + 18));
        }
        return n;
    }
    bool has(const std::string& header) const {
        return received.find("\r\n" + header + "\r\n") != std::string::npos;
    }
};

// Sends `bytes` and reads until the server closes, or until it has been quiet for a moment
// after answering.
Exchange exchange(int port, const std::string& bytes, const char* source = "127.0.0.1") {
    Exchange ex;
    const int fd = rawConnection(port, source);
    if (fd < 0) return ex;
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    auto lastData = Clock::now();
    const auto giveUp = lastData + 5s;
    while (Clock::now() < giveUp) {
        if (!ex.received.empty() && Clock::now() - lastData > 400ms) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            ex.closed = true;
            break;
        }
        ex.received.append(buf, std::size_t(n));
        lastData = Clock::now();
    }
    ::close(fd);
    return ex;
}

class HostileClientsTest : public DashboardTest {};

TEST_F(HostileClientsTest, AmbiguousOrOversizedRequestsAreRefusedAndNeverServedAsAnother) {
    startServer(dashboardOptions());
    const std::string smuggled = "GET /admin/x HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string config = "GET /get_app_cliente?id=1&version=1 HTTP/1.1\r\nHost: x\r\n";
    const std::string login = "POST /admin/login HTTP/1.1\r\nHost: x\r\n";
    const std::string length = "Content-Length: " + std::to_string(smuggled.size()) + "\r\n";
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    const struct {
        const char* what;
        std::string request;
        int status;
        bool closed;
    } cases[] = {
        {"a GET with a body", config + length + "\r\n" + smuggled, 400, true},
        {"a GET with a chunked body", config + chunked + "\r\n5\r\nhello\r\n0\r\n\r\n" + smuggled,
         400, true},
        {"a HEAD with a body",
         "HEAD /admob_gdpr.html HTTP/1.1\r\nHost: x\r\n" + length + "\r\n" + smuggled, 400, true},
        {"Content-Length with Transfer-Encoding",
         login + length + chunked + "\r\n0\r\n\r\n" + smuggled, 400, true},
        {"two Content-Lengths that differ",
         login + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd" + smuggled, 400, true},
        {"two Content-Lengths that agree",
         login + "Content-Length: 4\r\nContent-Length: 4\r\n\r\nabcd" + smuggled, 400, true},
        {"a list for a length", login + "Content-Length: 4, 4\r\n\r\nabcd" + smuggled, 400, true},
        {"a transfer coding other than chunked",
         login + "Transfer-Encoding: gzip\r\n\r\n" + smuggled, 400, true},
        {"HTTP/1.1 without Host", "GET /admob_gdpr.html HTTP/1.1\r\n\r\n", 400, true},
        {"two Hosts", config + "Host: y\r\n\r\n", 400, true},
        {"a form without a length", login + "\r\npassword=x", 411, true},
        {"a 100 MB form", login + "Content-Length: 100000000\r\n\r\n", 413, true},
        {"a form just past its limit", login + "Content-Length: 4097\r\n\r\n", 413, true},
        {"a chunked form past its limit",
         login + chunked + "\r\n1400\r\n" + std::string(0x1400, 'p') + "\r\n0\r\n\r\n", 413, true},
        {"a 100 MB POST where no form is taken",
         "POST /get_app_cliente HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n", 405,
         true},
        {"a head past 16 KiB", config + "X-Pad: " + std::string(17000, 'h') + "\r\n\r\n", 431,
         true},
        {"HTTP/1.0 without Host", "GET /get_app_cliente?id=1&version=1 HTTP/1.0\r\n\r\n", 200,
         true},
        {"HTTP/1.0 kept alive",
         "GET /get_app_cliente?id=1&version=1 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Exchange ex = exchange(server->port(), c.request);
        EXPECT_EQ(ex.status(), c.status) << ex.received.substr(0, 300);
        EXPECT_EQ(ex.answers(), 1) << "what followed was taken for a request:\n" << ex.received;
        EXPECT_EQ(ex.closed, c.closed) << ex.received.substr(0, 300);
        EXPECT_TRUE(ex.has("X-Content-Type-Options: nosniff")) << ex.received.substr(0, 300);
    }

    // Requests sent back to back, and one whose body arrives after a 100-continue, are answered
    // in order.
    const Exchange pipelined = exchange(server->port(), config + "\r\n" + config + "\r\n");
    EXPECT_EQ(pipelined.answers(), 2) << pipelined.received;
    const Exchange waited = exchange(
        server->port(), login +
                            "Origin: http://x\r\nContent-Type: application/x-www-form-"
                            "urlencoded\r\nExpect: 100-continue\r\nContent-Length: 10\r\n\r\n");
    EXPECT_EQ(waited.status(), 100) << waited.received;
}

// Slow-drip clients (a byte of their head at a time, each well within any read timeout) and huge
// bodies sent to the one route that takes a body: a normal client is answered throughout, each
// huge body is cut off after a few megabytes at most, and every drip is cut at the head deadline.
TEST_F(HostileClientsTest, SlowDripsAndHugeBodiesKeepNoOtherClientWaiting) {
    auto options = dashboardOptions();
    options.keepAliveSeconds = 30;
    startServer(options);
    const int port = server->port();

    constexpr int kDrips = 300;
    std::vector<int> drips;
    for (int i = 0; i < kDrips; ++i) {
        const int fd = rawConnection(port);
        ASSERT_GE(fd, 0) << i;
        drips.push_back(fd);
    }
    const auto dripStart = Clock::now();
    std::atomic<bool> attacking{true};
    std::thread dripper([&] {
        const std::string head = "GET /get_app_cliente?id=1&version=1 HTTP/1.1\r\nX-Slow: ";
        for (std::size_t byte = 0; attacking; ++byte) {
            for (int fd : drips)
                ::send(fd, byte < head.size() ? &head[byte] : "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(500ms);
        }
    });
    constexpr int kBodies = 4;
    std::vector<std::size_t> accepted(kBodies, 0);
    std::vector<std::thread> senders;
    for (int b = 0; b < kBodies; ++b) {
        senders.emplace_back([&, b] {
            const int fd = rawConnection(port);
            if (fd < 0) return;
            const std::string head =
                b % 2
                    ? "POST /admin/login HTTP/1.1\r\nHost: x\r\nContent-Length: 200000000\r\n\r\n"
                    : "POST /admin/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
            ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
            const std::string chunk =
                b % 2 ? std::string(65536, 'x') : "10000\r\n" + std::string(65536, 'x') + "\r\n";
            // Until the server stops taking it (or 200 MB went, which it must not take).
            while (accepted[std::size_t(b)] < 200'000'000u) {
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, 3000) <= 0) break;
                const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                if (n <= 0) break;
                accepted[std::size_t(b)] += std::size_t(n);
            }
            ::close(fd);
        });
    }

    int answered = 0;
    auto slowest = Clock::duration::zero();
    for (int i = 0; i < 40; ++i) {
        const auto start = Clock::now();
        auto res = get("/get_app_cliente?id=1&version=1&user=admin");
        slowest = std::max(slowest, Clock::now() - start);
        answered += res && res->status == 200;
        std::this_thread::sleep_for(50ms);
    }
    for (auto& t : senders) t.join();
    EXPECT_EQ(answered, 40);
    // Generous for a loaded machine; the threaded server kept a client waiting for many seconds.
    EXPECT_LT(slowest, 3s) << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()
                           << " ms for the slowest answer";
    for (int b = 0; b < kBodies; ++b)
        EXPECT_LT(accepted[std::size_t(b)], 32u << 20) << "body " << b << " was taken whole";

    // Past the head deadline every drip has been cut, however recently it sent a byte.
    std::this_thread::sleep_until(dripStart + 11s);
    int open = 0;
    for (int fd : drips) {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        open += n < 0 && errno == EAGAIN;
    }
    attacking = false;
    dripper.join();
    for (int fd : drips) ::close(fd);
    EXPECT_EQ(open, 0) << "slow heads still open after the deadline";
}

TEST_F(HostileClientsTest, PastTheConnectionCapNewConnectionsAreRefusedAndServedOnceBelowIt) {
    auto options = dashboardOptions();
    options.maxConnections = 20;
    options.keepAliveSeconds = 30;
    startServer(options);
    std::vector<int> held;
    for (int i = 0; i < 20; ++i) held.push_back(rawConnection(server->port()));
    std::this_thread::sleep_for(100ms);
    const std::string request = "GET /get_app_cliente?id=1&version=1 HTTP/1.1\r\nHost: x\r\n\r\n";
    const Exchange refused = exchange(server->port(), request);
    EXPECT_EQ(refused.status(), 503) << refused.received;
    EXPECT_TRUE(refused.has("Retry-After: 1")) << refused.received;
    EXPECT_TRUE(refused.closed);
    for (int i = 0; i < 5; ++i) ::close(held[std::size_t(i)]);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(exchange(server->port(), request).status(), 200);
    for (std::size_t i = 5; i < held.size(); ++i) ::close(held[i]);
}

// A wrong password from one address five times in a row, then a sixth: 429 with Retry-After;
// another address still gets its tries, and the refusals all came at once (a timer waited for
// each, not a thread).
TEST_F(HostileClientsTest, EachAddressHasAFewTriesAMinute) {
    startServer(dashboardOptions());
    const std::string origin = server->baseUrl();
    auto attempt = [&](const char* source) {
        const std::string body = "password=guess";
        return exchange(server->port(),
                        "POST /admin/login HTTP/1.1\r\nHost: x\r\nOrigin: " + origin +
                            "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
                        source);
    };
    const auto start = Clock::now();
    std::vector<std::thread> guesses;
    std::vector<int> statuses(5, 0);
    for (int i = 0; i < 5; ++i)
        guesses.emplace_back([&, i] { statuses[std::size_t(i)] = attempt("127.0.0.1").status(); });
    for (auto& g : guesses) g.join();
    EXPECT_EQ(statuses, std::vector<int>(5, 303));
    EXPECT_LT(Clock::now() - start, 4500ms) << "the refusals' delays were served one by one";

    const Exchange sixth = attempt("127.0.0.1");
    EXPECT_EQ(sixth.status(), 429) << sixth.received;
    EXPECT_NE(sixth.received.find("\r\nRetry-After: "), std::string::npos) << sixth.received;
    EXPECT_EQ(attempt("127.0.0.2").status(), 303) << "another address has tries of its own";
}

TEST_F(HostileClientsTest, TheDashboardsFormsAreTakenOnlyFromItsOwnPages) {
    startServer(dashboardOptions());
    const std::string base = server->baseUrl();
    const std::string hostOrigin = "http://localhost:" + std::to_string(server->port());
    const struct {
        const char* what;
        testing_support::TestHeaders headers;
        int status;
    } cases[] = {
        {"another site", {{"Origin", "https://evil.example.org"}}, 403},
        {"an opaque origin", {{"Origin", "null"}}, 403},
        {"no origin and no referrer", {}, 403},
        {"another site's page as referrer", {{"Referer", "https://evil.example.org/" + base}}, 403},
        {"our own page as referrer", {{"Referer", base + "/admin/login"}}, 303},
        {"our origin", {{"Origin", base}}, 303},
        {"the origin the browser used for our host",
         {{"Origin", hostOrigin}, {"Host", "localhost:" + std::to_string(server->port())}},
         303},
    };
    std::string token;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = TestClient(base).post("/admin/login", "password=" + kPassword,
                                         "application/x-www-form-urlencoded", c.headers);
        ASSERT_TRUE(res) << res.error();
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->hasHeader("Set-Cookie"), c.status == 303);
        if (c.status == 303) token = sessionCookie(res);
    }

    // A cross-site form cannot log the maker out either: the session outlives it.
    ASSERT_EQ(token.size(), 64u);
    auto out = TestClient(base).post(
        "/admin/logout", "", "application/x-www-form-urlencoded",
        {{"Cookie", "maze_admin=" + token}, {"Origin", "https://evil.example.org"}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 403);
    EXPECT_FALSE(out->hasHeader("Set-Cookie"));
    EXPECT_EQ(dashboard(base, token)->status, 200);
}

}  // namespace
}  // namespace adserver_test
