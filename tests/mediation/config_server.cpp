#include "tests/mediation/config_server.hpp"

namespace mediation_test {

ConfigServer::ConfigServer() {
    server_.get("/get_app_cliente", [this](const testing_support::LocalRequest& req,
                                           testing_support::LocalResponse& res) {
        std::lock_guard lock(mutex_);
        // The raw target, as the client wrote it.
        requests_.push_back(req.target);
        res.status = status_;
        res.setContent(body_, "application/json");
    });
    server_.start();
}

void ConfigServer::setBody(std::string body, int status) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
}

std::string ConfigServer::baseUrl() const {
    return server_.url("");
}

std::vector<std::string> ConfigServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace mediation_test
