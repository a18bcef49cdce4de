#include "tests/support/local_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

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

LocalServer::LocalServer() : server_(std::make_unique<httplib::Server>()) {}

LocalServer::LocalServer(X509* certificate, EVP_PKEY* key)
    : server_(std::make_unique<httplib::SSLServer>(certificate, key)), tls_(true) {
    if (!server_->is_valid()) throw std::runtime_error("TLS server could not be set up");
}

LocalServer::~LocalServer() {
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

void LocalServer::start() {
    // Idle keep-alive connections would otherwise hold stop() for the default 5 s.
    server_->set_keep_alive_timeout(1);
    server_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        ++requests_;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("could not bind a port on 127.0.0.1");
    // The socket listens from here on, so clients may connect before the thread accepts.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // httplib's stop() does nothing until the accept loop runs, so a test that ends at once
    // would wait in the destructor for good: start only once it runs.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LocalServer::url(const std::string& path, const std::string& host) const {
    return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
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
