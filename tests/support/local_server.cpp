/*
 * A small HTTP server on the loopback address, plain or over TLS, that answers GET requests from
 * handlers chosen by path pattern. One thread accepts connections and gives each a thread of its
 * own, which reads a request head, finds the route, writes the answer and repeats until either
 * side closes. Impl holds the state those threads share, with a mutex for the lists of sockets and
 * threads. Routes are added before start(), and the destructor stops and joins everything. Gate
 * lets a test hold callers at a known point and count them.
 */
#include "tests/support/local_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>
#include <strings.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace testing_support {

// The caller is counted before it blocks, so waitForArrivals can see it while the gate is still
// closed. An open gate lets it through at once; when the limit passes it returns all the same,
// without telling the caller which it was.
void Gate::wait(std::chrono::milliseconds limit) {
    ++arrived_;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [this] { return open_; });
}

void Gate::open() {
    {
        // Set under the mutex so that a waiter between testing open_ and falling asleep cannot
        // miss the notification.
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    changed_.notify_all();
}

bool Gate::waitForArrivals(int count, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (arrived_ < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace {

// The digit's value from 0 to 15, or -1 for any other character, which decoded() uses to recognise
// a broken escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes query encoding: "a+b%41" becomes "a bA", since 4 * 16 + 1 is 65, the letter A. A percent
// sign without two hex digits after it, as in "%4" or "%zz", is kept as it stands.
std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// The first pair with this key wins. Names are decoded before they are compared, and a missing key
// gives the same empty string as a key without a value. For "/p?x=1&y=%41" the key "y" gives "A".
std::string LocalRequest::param(const std::string& key) const {
    const auto q = target.find('?');
    if (q == std::string::npos) return "";
    std::string_view query = std::string_view(target).substr(q + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const auto eq = pair.find('=');
        if (decoded(pair.substr(0, eq)) == key)
            return eq == std::string_view::npos ? "" : decoded(pair.substr(eq + 1));
    }
    return "";
}

namespace {

// One client connection, plain or over TLS, read and written whole.
class Wire {
  public:
    // Frees the TLS session but not the socket: the descriptor is closed by Impl::finish.
    Wire(int fd, SSL* tls) : fd_(fd), tls_(tls) {}
    ~Wire() {
        if (tls_) SSL_free(tls_);
    }
    // Bytes read (0: closed or failed).
    ssize_t read(char* into, std::size_t size) {
        if (tls_) return std::max(0, SSL_read(tls_, into, int(size)));
        return std::max<ssize_t>(0, ::recv(fd_, into, size, 0));
    }
    bool write(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // One call may take only part of the bytes, so the loop goes on from what was sent.
            const ssize_t n =
                tls_ ? SSL_write(tls_, bytes.data() + sent, int(bytes.size() - sent))
                     : ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += std::size_t(n);
        }
        return true;
    }

  private:
    int fd_;
    SSL* tls_;
};

// A request's head, as far as these tests need one: the request line and the headers (the
// clients under test send no body).
struct Head {
    std::string method;
    std::string target;
    bool http10 = false;
    bool close = false;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Reads until the blank line that ends a head. Bytes after it stay in `buffered` for the next
// call, because a client may send its next request before the first is answered. False means the
// connection is over: closed, failed, too long a head or no method.
bool readHead(Wire& wire, std::string& buffered, Head& head) {
    std::size_t end;
    while ((end = buffered.find("\r\n\r\n")) == std::string::npos) {
        char chunk[4096];
        const ssize_t n = wire.read(chunk, sizeof chunk);
        // The limit is tested before the new chunk is added, so the buffer can reach 65536 + 4096
        // bytes at most.
        if (n <= 0 || buffered.size() > (64u << 10)) return false;
        buffered.append(chunk, std::size_t(n));
    }
    std::istringstream lines(buffered.substr(0, end));
    buffered.erase(0, end + 4);
    std::string line, version;
    std::getline(lines, line);
    std::istringstream first(line);
    first >> head.method >> head.target >> version;
    head.http10 = version == "HTTP/1.0";
    // HTTP/1.0 closes after one answer unless the client sends "Connection: keep-alive"; any other
    // version stays open unless it sends "Connection: close".
    head.close = head.http10;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        std::string name = line.substr(0, colon);
        if (::strcasecmp(name.c_str(), "Connection") == 0)
            head.close = ::strcasecmp(value.c_str(), "close") == 0 ||
                         (head.http10 && ::strcasecmp(value.c_str(), "keep-alive") != 0);
        head.headers.emplace_back(std::move(name), std::move(value));
    }
    return !head.method.empty();
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

std::string answerBytes(const LocalResponse& res, bool close) {
    // These statuses carry no body.
    const bool bodyless = res.status == 204 || res.status == 304 || res.status < 200;
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) + "\r\n";
    out += "Content-Type: " + res.contentType + "\r\n";
    for (const auto& [name, value] : res.headers) out += name + ": " + value + "\r\n";
    if (close) out += "Connection: close\r\n";
    if (bodyless) return out + "\r\n";
    if (!res.chunked)
        return out + "Content-Length: " + std::to_string(res.body.size()) + "\r\n\r\n" + res.body;
    out += "Transfer-Encoding: chunked\r\n\r\n";
    char size[32];
    // Each chunk is its size in hex, then its bytes: a body of 5000 bytes goes out as "1000"
    // (4096) and "388" (904). An empty body skips the loop and sends just the closing zero chunk.
    for (std::size_t at = 0; at < res.body.size(); at += 4096) {
        const std::size_t n = std::min<std::size_t>(4096, res.body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size + res.body.substr(at, n) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

}  // namespace

// The mutex guards openSockets and connectionThreads. The routes are read without it by the
// connection threads, so they must not change once the server runs.
struct LocalServer::Impl {
    struct Route {
        std::regex pattern;
        LocalHandler handler;
    };
    int listener = -1;
    SSL_CTX* tls = nullptr;
    std::vector<Route> routes;
    std::atomic<int>* requests = nullptr;
    std::thread acceptThread;
    std::mutex mutex;
    std::list<std::thread> connectionThreads;
    std::list<int> openSockets;
    std::atomic<bool> stopping{false};

    ~Impl() {
        if (tls) SSL_CTX_free(tls);
    }

    // Routes are tried in the order they were added, and the pattern must match the whole path,
    // without the query. matches[0] is the full path and the groups follow. The handler runs on
    // the connection's own thread, so handlers for different clients can overlap.
    LocalResponse answer(const Head& head) {
        LocalRequest local;
        local.target = head.target;
        local.path = local.target.substr(0, local.target.find('?'));
        local.headers = head.headers;
        LocalResponse res;
        if (head.method != "GET") {
            res.status = 405;
            return res;
        }
        for (const Route& r : routes) {
            std::smatch m;
            if (std::regex_match(local.path, m, r.pattern)) {
                for (const auto& part : m) local.matches.push_back(part.str());
                r.handler(local, res);
                return res;
            }
        }
        res.status = 404;
        res.setContent("not found", "text/plain");
        return res;
    }

    // Requests on one connection until the client or the test ends it.
    void serve(Wire& wire) {
        std::string buffered;
        for (;;) {
            Head head;
            if (!readHead(wire, buffered, head)) return;
            // Counted before the answer is made, so requests that end in 404 or 405 count too, and
            // a handler already sees its own request in the number.
            ++*requests;
            const LocalResponse res = answer(head);
            const bool close = res.close || head.close;
            if (!wire.write(answerBytes(res, close)) || close) return;
        }
    }

    void connection(int fd) {
        SSL* ssl = nullptr;
        if (tls) {
            ssl = SSL_new(tls);
            SSL_set_fd(ssl, fd);
            // A client that fails the handshake, for instance by refusing the certificate, gets no
            // answer and is not counted as a request.
            if (SSL_accept(ssl) != 1) {
                SSL_free(ssl);
                ssl = nullptr;
                return finish(fd);
            }
        }
        Wire wire(fd, ssl);
        serve(wire);
        finish(fd);
    }

    // The socket leaves the list and is closed under one lock. Otherwise stop() could shut down a
    // descriptor number the system had already given to something else.
    void finish(int fd) {
        std::lock_guard lock(mutex);
        openSockets.remove(fd);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    void acceptLoop() {
        for (;;) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            // Tested before the result of accept is used: stop() wakes this call by shutting the
            // listener down, and a client that arrives at that moment is closed without a thread.
            if (stopping) {
                if (fd >= 0) ::close(fd);
                return;
            }
            if (fd < 0) continue;
            // Held until the thread is in the list, so a connection that ends at once waits in
            // finish() and finds its socket already recorded.
            std::lock_guard lock(mutex);
            openSockets.push_back(fd);
            connectionThreads.emplace_back([this, fd] { connection(fd); });
        }
    }

    // The order matters. The accept thread is joined first, so no new connection can appear; then
    // the open sockets are shut down, which ends reads that are still blocked. Returns at once if
    // the server never started.
    void stop() {
        if (!acceptThread.joinable()) return;
        stopping = true;
        // Wakes the accept loop.
        ::shutdown(listener, SHUT_RDWR);
        acceptThread.join();
        ::close(listener);
        {
            std::lock_guard lock(mutex);
            for (int fd : openSockets) ::shutdown(fd, SHUT_RDWR);
        }
        // Joined without the mutex, which each connection needs in finish(); holding it here would
        // deadlock. A handler that is still running is waited for.
        for (auto& t : connectionThreads) t.join();
    }
};

LocalServer::LocalServer() : impl_(std::make_unique<Impl>()) {}

// OpenSSL takes its own references to the certificate and key, so the caller still frees its own.
// If setup fails, Impl's destructor releases the context.
LocalServer::LocalServer(X509* certificate, EVP_PKEY* key) : impl_(std::make_unique<Impl>()) {
    impl_->tls = SSL_CTX_new(TLS_server_method());
    if (!impl_->tls || SSL_CTX_use_certificate(impl_->tls, certificate) != 1 ||
        SSL_CTX_use_PrivateKey(impl_->tls, key) != 1)
        throw std::runtime_error("TLS server could not be set up");
}

LocalServer::~LocalServer() {
    impl_->stop();
}

// Call before start(). A pattern that is not a valid regular expression throws std::regex_error
// here.
void LocalServer::get(const std::string& pattern, LocalHandler handler) {
    impl_->routes.push_back({std::regex(pattern), std::move(handler)});
}

void LocalServer::start() {
    // TLS writes to a client that has gone must fail, not end the test (SIGPIPE).
    std::signal(SIGPIPE, SIG_IGN);
    impl_->requests = &requests_;
    impl_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one and getsockname reads it back. Tests
    // running side by side therefore do not compete for a fixed port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (impl_->listener < 0 ||
        ::bind(impl_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(impl_->listener, 128) != 0 ||
        ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("could not bind a port on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    // The socket listens from here on, so clients may connect before the thread accepts.
    impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
}

std::string LocalServer::url(const std::string& path, const std::string& host) const {
    return std::string(impl_->tls ? "https://" : "http://") + host + ":" + std::to_string(port_) +
           path;
}

// Has the system pick a free port and gives it back without ever listening on it, for tests that
// need a connection to be refused.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("could not find a free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace testing_support
