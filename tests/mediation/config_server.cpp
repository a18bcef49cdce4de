#include "tests/mediation/config_server.hpp"

#include <chrono>
#include <stdexcept>

namespace mediation_test {

ConfigServer::ConfigServer() {
    server_.Get("/get_app_cliente", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // The raw target, as the client wrote it (httplib has already decoded req.params).
        requests_.push_back(req.target);
        res.status = status_;
        res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no free port on 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Stopping before the accept loop runs would leave it running for good: wait for it.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ConfigServer::~ConfigServer() {
    server_.stop();
    thread_.join();
}

void ConfigServer::setBody(std::string body, int status) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
}

std::string ConfigServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> ConfigServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace mediation_test
