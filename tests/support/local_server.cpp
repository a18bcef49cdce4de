#include "tests/support/local_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <regex>
#include <stdexcept>

namespace testing_support {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using Tcp = asio::ip::tcp;

void Gate::wait(std::chrono::milliseconds limit) {
    ++arrived_;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [this] { return open_; });
}

void Gate::open() {
    {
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

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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

struct LocalServer::Impl {
    struct Route {
        std::regex pattern;
        LocalHandler handler;
    };
    asio::io_context io;
    Tcp::acceptor acceptor{io};
    std::unique_ptr<asio::ssl::context> tls;
    std::vector<Route> routes;
    std::atomic<int>* requests = nullptr;
    std::thread acceptThread;
    std::mutex mutex;
    std::list<std::thread> connectionThreads;
    std::list<Tcp::socket*> openSockets;
    std::atomic<bool> stopping{false};

    LocalResponse answer(const bhttp::request<bhttp::string_body>& req) {
        LocalRequest local;
        local.target = std::string(req.target());
        local.path = local.target.substr(0, local.target.find('?'));
        for (const auto& f : req)
            local.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
        LocalResponse res;
        if (req.method() != bhttp::verb::get) {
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
    template <class Stream>
    void serve(Stream& stream) {
        boost::beast::flat_buffer buffer;
        for (;;) {
            bhttp::request<bhttp::string_body> req;
            boost::system::error_code ec;
            bhttp::read(stream, buffer, req, ec);
            if (ec) return;
            ++*requests;
            LocalResponse local = answer(req);
            bhttp::response<bhttp::string_body> res{static_cast<bhttp::status>(local.status),
                                                    req.version()};
            res.set(bhttp::field::content_type, local.contentType);
            for (const auto& [name, value] : local.headers) res.set(name, value);
            // These statuses carry no body.
            if (local.status != 204 && local.status != 304 && local.status >= 200)
                res.body() = std::move(local.body);
            const bool close = local.close || !req.keep_alive();
            res.keep_alive(!close);
            if (local.chunked)
                res.chunked(true);
            else
                res.prepare_payload();
            bhttp::write(stream, res, ec);
            if (ec || close) return;
        }
    }

    void connection(Tcp::socket socket) {
        {
            std::lock_guard lock(mutex);
            openSockets.push_back(&socket);
        }
        if (tls) {
            asio::ssl::stream<Tcp::socket&> stream(socket, *tls);
            boost::system::error_code ec;
            stream.handshake(asio::ssl::stream_base::server, ec);
            if (!ec) serve(stream);
        } else {
            serve(socket);
        }
        std::lock_guard lock(mutex);
        openSockets.remove(&socket);
        boost::system::error_code ignored;
        socket.shutdown(Tcp::socket::shutdown_both, ignored);
    }

    void acceptLoop() {
        for (;;) {
            boost::system::error_code ec;
            Tcp::socket socket(io);
            acceptor.accept(socket, ec);
            if (stopping) return;
            if (ec) continue;
            std::lock_guard lock(mutex);
            connectionThreads.emplace_back(
                [this, s = std::move(socket)]() mutable { connection(std::move(s)); });
        }
    }

    void stop() {
        if (!acceptThread.joinable()) return;
        stopping = true;
        boost::system::error_code ignored;
        // Wakes the accept loop (a connect that finds it stopping).
        Tcp::socket wake(io);
        wake.connect(acceptor.local_endpoint(), ignored);
        acceptThread.join();
        acceptor.close(ignored);
        {
            std::lock_guard lock(mutex);
            for (Tcp::socket* s : openSockets) s->shutdown(Tcp::socket::shutdown_both, ignored);
        }
        for (auto& t : connectionThreads) t.join();
    }
};

LocalServer::LocalServer() : impl_(std::make_unique<Impl>()) {}

LocalServer::LocalServer(X509* certificate, EVP_PKEY* key) : impl_(std::make_unique<Impl>()) {
    impl_->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    SSL_CTX* ctx = impl_->tls->native_handle();
    if (SSL_CTX_use_certificate(ctx, certificate) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1)
        throw std::runtime_error("TLS server could not be set up");
}

LocalServer::~LocalServer() {
    impl_->stop();
}

void LocalServer::get(const std::string& pattern, LocalHandler handler) {
    impl_->routes.push_back({std::regex(pattern), std::move(handler)});
}

void LocalServer::start() {
    impl_->requests = &requests_;
    Tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen(asio::socket_base::max_listen_connections);
    port_ = impl_->acceptor.local_endpoint().port();
    // The socket listens from here on, so clients may connect before the thread accepts.
    impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
}

std::string LocalServer::url(const std::string& path, const std::string& host) const {
    return std::string(impl_->tls ? "https://" : "http://") + host + ":" + std::to_string(port_) +
           path;
}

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
