// Kept-alive connections: idle ones hold no thread and delay no one, a connection set aside is
// picked up again when its client sends, requests sent back to back on one connection are all
// answered, and an idle connection is closed after the keep-alive time.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "server_fixture.hpp"

namespace adserver_test {
namespace {

using namespace std::chrono_literals;

const std::string kConfigRequest =
    "GET /get_app_cliente?id=1&version=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// A client's kept-alive connection, driven by hand.
class KeptConnection {
  public:
    explicit KeptConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~KeptConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    KeptConnection(KeptConnection&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    KeptConnection& operator=(KeptConnection&&) = delete;

    bool open() const { return fd_ >= 0; }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Reads until `answers` complete answers (each with its Content-Length) have arrived, or
    // five seconds pass; returns how many did.
    int answers(int answers) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (complete() < answers && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) break;
            received_.append(buf, std::size_t(n));
        }
        const int got = complete();
        received_.clear();
        return got;
    }
    // Whether the server has closed its end, waiting up to `wait`.
    bool closedByServer(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, int(wait.count())) <= 0) return false;
        char c;
        return ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

  private:
    int complete() const {
        int n = 0;
        for (std::size_t at = 0;;) {
            const auto head = received_.find("\r\n\r\n", at);
            if (head == std::string::npos) return n;
            const auto length = received_.find("Content-Length: ", at);
            if (length == std::string::npos || length > head) return n;
            const std::size_t end = head + 4 + std::stoul(received_.substr(length + 16));
            if (received_.size() < end) return n;
            ++n;
            at = end;
        }
    }

    int fd_ = -1;
    std::string received_;
};

std::size_t threadsOfThisProcess() {
    std::size_t n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

// Two descriptors a connection here: the client's and the server's.
bool allowOpenFiles(rlim_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

class KeepAliveTest : public AdServerTest {
  protected:
    void start(int keepAliveSeconds) {
        adserver::Server::Options options;
        options.seedText = committedSeed();
        options.keepAliveSeconds = keepAliveSeconds;
        startServer(std::move(options));
    }
};

TEST_F(KeepAliveTest, AThousandIdleKeptAliveConnectionsHoldNoThreadAndDelayNoOne) {
    constexpr int kIdle = 1000;
    ASSERT_TRUE(allowOpenFiles(2 * kIdle + 256)) << "the open-file limit is too low";
    start(30);
    const std::size_t threadsBefore = threadsOfThisProcess();
    std::vector<KeptConnection> idle;
    for (int i = 0; i < kIdle; ++i) {
        KeptConnection& c = idle.emplace_back(server->port());
        ASSERT_TRUE(c.open()) << i;
        ASSERT_TRUE(c.send(kConfigRequest));
    }
    for (int i = 0; i < kIdle; ++i) ASSERT_EQ(idle[std::size_t(i)].answers(1), 1) << i;
    // Every one of them is open and idle now; a client of its own is served all the same.
    for (int round = 0; round < 20; ++round) {
        auto res = get("/get_app_cliente?id=1&version=1&user=admin");
        ASSERT_TRUE(res) << "round " << round;
        EXPECT_EQ(res->status, 200);
    }
    // The burst of connections started some threads (a thread waits a moment for a connection's
    // next request); once set aside, the idle connections hold none of them.
    std::this_thread::sleep_for(50ms);
    EXPECT_LT(threadsOfThisProcess(), threadsBefore + kIdle / 4)
        << "idle connections are holding threads";
    int stillOpen = 0;
    for (auto& c : idle) stillOpen += c.closedByServer(0ms) ? 0 : 1;
    EXPECT_EQ(stillOpen, kIdle);
    // And each idle client is answered when it asks again on its connection.
    for (auto& c : idle) ASSERT_TRUE(c.send(kConfigRequest));
    int answered = 0;
    for (auto& c : idle) answered += c.answers(1);
    EXPECT_EQ(answered, kIdle);
}

TEST_F(KeepAliveTest, AConnectionSetAsideIsPickedUpAgainAndRequestsSentTogetherAreAllAnswered) {
    start(30);
    KeptConnection c(server->port());
    ASSERT_TRUE(c.open());
    ASSERT_TRUE(c.send(kConfigRequest));
    EXPECT_EQ(c.answers(1), 1);
    std::this_thread::sleep_for(100ms);  // long enough to be set aside
    ASSERT_TRUE(c.send(kConfigRequest + kConfigRequest + kConfigRequest));
    EXPECT_EQ(c.answers(3), 3);
    EXPECT_FALSE(c.closedByServer(0ms));
}

TEST_F(KeepAliveTest, AnIdleConnectionIsClosedAfterTheKeepAliveTimeAndOnStop) {
    start(1);
    KeptConnection idle(server->port());
    ASSERT_TRUE(idle.send(kConfigRequest));
    EXPECT_EQ(idle.answers(1), 1);
    EXPECT_FALSE(idle.closedByServer(500ms));
    EXPECT_TRUE(idle.closedByServer(2000ms));

    start(30);
    KeptConnection kept(server->port());
    ASSERT_TRUE(kept.send(kConfigRequest));
    EXPECT_EQ(kept.answers(1), 1);
    std::this_thread::sleep_for(50ms);
    server->stop();
    EXPECT_TRUE(kept.closedByServer(500ms));
}

// The game starts programs of its own (its web views' processes) while the embedded server runs:
// they must not keep the server's sockets, or a connection the server closes stays open for the
// client, which sends its next request into it and waits for good.
TEST_F(KeepAliveTest, AConnectionTheServerClosesIsClosedWhileAProgramItStartedRuns) {
    start(1);
    KeptConnection idle(server->port());
    ASSERT_TRUE(idle.send(kConfigRequest));
    EXPECT_EQ(idle.answers(1), 1);
    pid_t child = 0;
    const char* argv[] = {"sleep", "5", nullptr};
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    EXPECT_TRUE(idle.closedByServer(3000ms));
    int held = 0;
    if (DIR* d = ::opendir(("/proc/" + std::to_string(child) + "/fd").c_str())) {
        while (dirent* e = ::readdir(d)) {
            char target[64] = {};
            const std::string link = "/proc/" + std::to_string(child) + "/fd/" + e->d_name;
            if (::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
                std::string_view(target).starts_with("socket:"))
                ++held;
        }
        ::closedir(d);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The test's own client sockets may be there; the server's listening ones (one per I/O
    // thread) and its connection must not.
    EXPECT_LE(held, 1) << "sockets held by the child";
}

}  // namespace
}  // namespace adserver_test
