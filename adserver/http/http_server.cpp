/*
 * Listens on one port with a socket per thread, admits or refuses each new connection, and shuts
 * everything down within a time limit. listen prepares TLS, the ready-made header lines and the
 * loops; serve then arms each loop and starts its thread; stop asks the loops to wind down, waits,
 * and joins them. The loops share one ServerShared, whose counters and stopping flag steer all
 * threads, while a loop's own connection list is touched here only by handlers running on that
 * loop. The free functions write an answer's head and judge a request's.
 */
#include "adserver/http/http_server.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "adserver/http/connection.hpp"
#include "engine/core/log.hpp"

namespace adserver {

using engine::Log;
using engine::Result;

namespace {

// The kernel lowers this to its own limit (somaxconn) when that is smaller.
constexpr int kListenBacklog = 4096;
// How often each loop looks for connections past their deadline.
constexpr std::chrono::milliseconds kSweepEvery{100};
// Connections refused at the cap that are closed gently at once; past these, closed outright.
constexpr std::size_t kMostLingering = 1024;

using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;

// A program the process starts (the game's web views are processes of their own) must not keep
// our sockets open: a connection we close would stay open for the client, which would send its
// next request into it and wait for good.
void closeOnExec(int fd) {
    // The flags are read first so that setting this one keeps the others. A failure is passed
    // over.
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// Empty text, signs and inner blanks all fail, so neither "+5" nor "5, 5" counts as a number.
bool digitsOnly(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

// A header value as it may go out: no line breaks a route's text could smuggle in.
void appendValue(std::string& out, std::string_view value) {
    // Line breaks are dropped and the rest kept: "a\r\nX: 1" goes out as "aX: 1", still one
    // header.
    for (char c : value)
        if (c != '\r' && c != '\n') out += c;
}

// A literal address needs no lookup, and an empty host means every IPv4 interface. A name is
// resolved synchronously, blocking the caller, which is why the local io_context is never run; the
// first address found is used.
Result<asio::ip::address> addressOf(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::address address = asio::ip::make_address(host.empty() ? "0.0.0.0" : host, ec);
    if (!ec) return Result<asio::ip::address>::success(address);
    asio::io_context io;
    Tcp::resolver resolver(io);
    auto found = resolver.resolve(host, "", ec);
    if (ec || found.empty())
        return Result<asio::ip::address>::failure("cannot resolve host " + host);
    return Result<asio::ip::address>::success(found.begin()->endpoint().address());
}

}  // namespace

// Writes the status line, the route's headers, the server's defaults, then length and connection
// state. A length of size_t(-1) leaves Content-Length out.
std::string answerHead(const ServerShared& shared, const Response& res, std::size_t length,
                       bool close, bool http10KeepAlive) {
    std::string head;
    head.reserve(256);
    head += "HTTP/1.1 ";
    head += std::to_string(res.status);
    head += ' ';
    const auto reason = bhttp::obsolete_reason(static_cast<bhttp::status>(res.status));
    head.append(reason.data(), reason.size());
    head += "\r\n";
    for (const auto& [name, value] : res.headers) {
        // These two are written further down from the arguments; a second, differing
        // Content-Length would leave the client unsure where the body ends.
        if (beast::iequals(name, "Connection") || beast::iequals(name, "Content-Length")) continue;
        appendValue(head, name);
        head += ": ";
        appendValue(head, value);
        head += "\r\n";
    }
    // Already complete lines, each ending in "\r\n", as listen built them.
    head += shared.defaultHeaders;
    if (length != std::size_t(-1)) {
        head += "Content-Length: ";
        head += std::to_string(length);
        head += "\r\n";
    }
    if (close) {
        head += "Connection: close\r\n";
    } else {
        // An HTTP/1.0 client expects the connection to close unless told otherwise; in HTTP/1.1
        // staying open is the default.
        if (http10KeepAlive) head += "Connection: keep-alive\r\n";
        // How long the connection waits for the next request: a client that knows it does not
        // send one on a connection we are closing (and lose it when it does not retry).
        head += shared.keepAliveHeader;
    }
    head += "\r\n";
    return head;
}

// A header limit hit before the request line was complete means the target itself was too long
// (414); after it, the header fields were (431).
int unreadableHeadStatus(const bhttp::error& why, bool requestLineRead) {
    if (why != bhttp::error::header_limit) return 400;
    return requestLineRead ? 431 : 414;
}

// The first rule broken decides the status and text; the empty result at the end means none was.
HeadCheck checkHead(const bhttp::request_parser<bhttp::string_body>& parser,
                    const HttpSettings& settings) {
    const auto& head = parser.get();
    // The version is major times ten plus minor, so 11 is HTTP/1.1.
    if (head.version() != 10 && head.version() != 11)
        return {400, "an HTTP version we do not speak"};
    if (head.target().size() > settings.targetLimit) return {414, "the target is too long"};
    const auto hosts = head.count(bhttp::field::host);
    // HTTP/1.0 may leave Host out, but no version may send it twice.
    if (hosts > 1 || (head.version() == 11 && hosts == 0))
        return {400, "an HTTP/1.1 request names one Host"};
    const auto lengths = head.count(bhttp::field::content_length);
    if (lengths > 1) return {400, "more than one Content-Length"};
    // count sees header lines, not list items, so a single line "5, 5" gets this far and is
    // stopped by its comma.
    if (lengths == 1 && !digitsOnly(trimmed(head[bhttp::field::content_length])))
        return {400, "a Content-Length that is not a number"};
    const auto codings = head.count(bhttp::field::transfer_encoding);
    if (codings > 0) {
        // Only chunked, alone, on HTTP/1.1: with anything else no one can tell where the body
        // ends, and a proxy in front might tell otherwise.
        if (codings > 1 || head.version() != 11 ||
            !beast::iequals(trimmed(head[bhttp::field::transfer_encoding]), "chunked"))
            return {400, "a transfer coding other than chunked"};
        if (lengths > 0) return {400, "both Content-Length and Transfer-Encoding"};
    }
    return {};
}

// Counts the cores this process may run on, which can be fewer than the machine has. When the call
// fails, for instance because the kernel's mask is larger than cpu_set_t, the answer is 1.
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

struct HttpServer::Impl {
    explicit Impl(HttpSettings settings) : shared(std::move(settings)) {}

    ServerShared shared;
    // Held by pointer so that a loop keeps its address as the vector grows: handlers and threads
    // capture references to it.
    std::vector<std::unique_ptr<IoLoop>> loops;
    // A plain bool without a lock, so serve and stop must not run at the same time.
    bool started = false;
    // Atomic because accepts and sweeps on every loop read and write it.
    std::atomic<bool> warnedCap{false};

    // Returns the port actually bound. Clients can connect from here on, but they wait in the
    // kernel's queue until serve starts accepting.
    Result<int> listen() {
        const HttpSettings& s = shared.settings;
        // True when exactly one of the two is set.
        if (s.certFile.empty() != s.keyFile.empty())
            return Result<int>::failure("https needs both a certificate and a key file");
        if (!s.certFile.empty()) {
            if (auto made = tlsContext(); !made.ok()) return Result<int>::failure(made.error());
        }
        for (const auto& [name, value] : s.defaultHeaders)
            shared.defaultHeaders += name + ": " + value + "\r\n";
        // Whole seconds, rounded down and at least 1: 1500 ms is announced as 1, and so is 400 ms.
        shared.keepAliveHeader =
            "Keep-Alive: timeout=" +
            std::to_string(std::max<long long>(
                1, std::chrono::duration_cast<std::chrono::seconds>(s.keepAlive).count())) +
            "\r\n";

        auto address = addressOf(s.host);
        if (!address.ok()) return Result<int>::failure(address.error());
        int port = s.port;
        const int threads = std::max(1, s.threads);
        for (int i = 0; i < threads; ++i) {
            auto loop = std::make_unique<IoLoop>();
            boost::system::error_code ec;
            loop->acceptor.emplace(loop->context);
            Tcp::endpoint endpoint(address.value(), static_cast<unsigned short>(port));
            loop->acceptor->open(endpoint.protocol(), ec);
            if (!ec) closeOnExec(loop->acceptor->native_handle());
            if (!ec) loop->acceptor->set_option(asio::socket_base::reuse_address(true), ec);
            // Every socket needs this before its bind, or the second thread's bind to the same
            // port would fail. The kernel then spreads new connections over the sockets.
            if (!ec) loop->acceptor->set_option(ReusePort(true), ec);
            if (!ec) loop->acceptor->bind(endpoint, ec);
            if (!ec) loop->acceptor->listen(kListenBacklog, ec);
            if (ec) {
                // Closes the sockets of earlier rounds too, so a failed listen holds no port, and
                // serve finds no loops and does nothing.
                loops.clear();
                return Result<int>::failure("cannot listen on " + s.host + ":" +
                                            std::to_string(port) + ": " + ec.message());
            }
            // Port 0 was a free port for the first socket; the others join it there.
            port = loop->acceptor->local_endpoint().port();
            loops.push_back(std::move(loop));
        }
        return Result<int>::success(port);
    }

    // The handler is kept by address and must outlive the serving. Without a successful listen, or
    // when already started, the call has no effect.
    void serve(HttpHandler& handler) {
        if (started || loops.empty()) return;
        shared.handler = &handler;
        Response busy = handler.refusal(503, "the server has too many connections open");
        busy.setHeader("Retry-After", "1");
        // Built once as finished bytes, before any thread runs, so the loops can read it without a
        // lock.
        shared.busyAnswer = answerHead(shared, busy, busy.body.size(), true, false) + busy.body;
        for (auto& loop : loops) {
            // The accept and the timer are queued before the thread starts, because run() returns
            // at once when a context has no work.
            accept(*loop);
            sweep(*loop);
            loop->thread = std::thread([&io = loop->context] { io.run(); });
        }
        started = true;
    }

    Result<bool> tlsContext() {
        const HttpSettings& s = shared.settings;
        auto tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        boost::system::error_code ec;
        // With these switched off, TLS 1.2 is the oldest version a client can agree on.
        tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                             asio::ssl::context::no_tlsv1_1,
                         ec);
        // Each step runs only if the one before succeeded, so ec keeps the first error.
        if (!ec) tls->use_certificate_chain_file(s.certFile, ec);
        if (!ec) tls->use_private_key_file(s.keyFile, asio::ssl::context::pem, ec);
        if (ec)
            return Result<bool>::failure("cannot load certificate " + s.certFile + " with key " +
                                         s.keyFile);
        shared.tls = std::move(tls);
        return Result<bool>::success(true);
    }

    // One accept is pending per loop, and its handler queues the next. This is no deep recursion,
    // since async_accept returns at once.
    void accept(IoLoop& loop) {
        loop.acceptor->async_accept([this, &loop](boost::system::error_code ec, Tcp::socket s) {
            // Covers an accept that had already completed when stop began: its socket is closed as
            // the handler ends.
            if (shared.stopping || !loop.acceptor->is_open()) return;
            if (ec) {
                if (ec == asio::error::operation_aborted) return;
                // Out of descriptors, most likely: try again in a moment, not in a busy loop.
                loop.acceptRetry.expires_after(std::chrono::milliseconds(50));
                loop.acceptRetry.async_wait([this, &loop](boost::system::error_code e) {
                    if (!e) accept(loop);
                });
                return;
            }
            adopt(loop, std::move(s));
            accept(loop);
        });
    }

    void adopt(IoLoop& loop, Tcp::socket socket) {
        boost::system::error_code ignored;
        closeOnExec(socket.native_handle());
        // An answer's head and body go out without waiting for the client's acknowledgement.
        socket.set_option(Tcp::no_delay(true), ignored);
        // Counting before comparing keeps two loops from both taking the last place. fetch_add
        // gives the old count: with a cap of 2 and 2 open it returns 2, so the newcomer is refused
        // and its count taken back.
        if (shared.open.fetch_add(1) >= shared.settings.maxConnections) {
            --shared.open;
            return refuseBusy(loop, std::move(socket));
        }
        if (shared.tls) {
            // The pointer made here is gone after this statement, so the connection lives on only
            // if start makes something hold it.
            std::make_shared<Connection<asio::ssl::stream<Tcp::socket>>>(
                shared, loop, true, std::move(socket), *shared.tls)
                ->start();
        } else {
            std::make_shared<Connection<Tcp::socket>>(shared, loop, true, std::move(socket))
                ->start();
        }
    }

    void refuseBusy(IoLoop& loop, Tcp::socket socket) {
        warnAtCap();
        // Over TLS the ready-made answer would need a handshake first, so the socket is just
        // closed. The || then skips the lingering count, which is why the next line takes it back
        // only without TLS.
        if (shared.tls || shared.lingering.fetch_add(1) >= kMostLingering) {
            if (!shared.tls) --shared.lingering;
            boost::system::error_code ignored;
            socket.close(ignored);
            return;
        }
        std::make_shared<Connection<Tcp::socket>>(shared, loop, false, std::move(socket))
            ->startRefused();
    }

    // Once, and again only after the count has fallen below the cap.
    void warnAtCap() {
        // exchange returns the earlier value, so of several loops reaching the cap together only
        // one logs.
        if (warnedCap.exchange(true)) return;
        Log::warning("adserver: " + std::to_string(shared.settings.maxConnections) +
                     " connections open, the most allowed: new ones are refused (503)");
    }

    // One timer serves all connections of a loop, so a deadline is noticed up to about kSweepEvery
    // late.
    void sweep(IoLoop& loop) {
        loop.sweeper.expires_after(kSweepEvery);
        loop.sweeper.async_wait([this, &loop](boost::system::error_code ec) {
            if (ec) return;
            const auto now = IoClock::now();
            // The walk goes on from c after expire returns, so expire must not remove it from this
            // list on the spot.
            for (ConnectionBase* c : loop.connections)
                if (c->deadline <= now) c->expire();
            // With a cap of 1000 the warning is armed again below 900, not at 999, so a count
            // hovering at the cap does not fill the log. Multiplying first matters: 9 / 10 alone
            // is 0 in integers.
            if (warnedCap && shared.open < shared.settings.maxConnections * 9 / 10)
                warnedCap = false;
            sweep(loop);
        });
    }

    // Blocks until the threads have ended, so it must not be called from a loop's own thread,
    // which would wait for itself. A second call, or one before serve, returns at once.
    void stop(std::chrono::milliseconds grace) {
        if (!started) return;
        started = false;
        // Set before the closing is posted, so accept handlers already queued take on no new
        // connection.
        shared.stopping = true;
        for (auto& loop : loops) {
            // Posted so that acceptor, timer and connections are touched on the loop's own thread
            // and need no lock.
            asio::post(loop->context, [l = loop.get()] {
                boost::system::error_code ignored;
                l->acceptor->close(ignored);
                l->acceptRetry.cancel();
                for (ConnectionBase* c : l->connections) c->stopServing();
            });
        }
        const auto giveUp = IoClock::now() + grace;
        // Ends early once both counts reach zero; otherwise whatever is still open when the grace
        // runs out is cut off.
        while ((shared.open > 0 || shared.lingering > 0) && IoClock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The sweep timer keeps rearming, so run() would not return by itself. All contexts are
        // stopped before the first join, which lets the threads finish side by side; a handler
        // already running is still waited for.
        for (auto& loop : loops) loop->context.stop();
        for (auto& loop : loops)
            if (loop->thread.joinable()) loop->thread.join();
        // The loops stay until the server goes: an answer handed over late lands in a loop that
        // no longer runs, and is dropped with it.
    }
};

HttpServer::HttpServer(HttpSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

// The threads must be joined before the loops go: destroying a std::thread that is still joinable
// ends the process. Clearing the loops here drops their pending handlers while the shared state
// still exists.
HttpServer::~HttpServer() {
    stop();
    impl_->loops.clear();
}

engine::Result<int> HttpServer::listen() {
    return impl_->listen();
}

void HttpServer::serve(HttpHandler& handler) {
    impl_->serve(handler);
}

void HttpServer::stop(std::chrono::milliseconds grace) {
    impl_->stop(grace);
}

// A momentary count that can briefly include a connection about to be refused, since adopt counts
// first and compares after.
std::size_t HttpServer::openConnections() const {
    return impl_->shared.open;
}

}  // namespace adserver
