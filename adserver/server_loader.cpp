// The game's adserver::Server: the real one lives in maze3d-adserver.so (server_module.hpp),
// loaded from beside the running binary (or where the install puts the modules) on the first
// start().

#include <string>

#include "adserver/server.hpp"
#include "adserver/server_module.hpp"
#include "engine/core/game_module.hpp"

namespace adserver {
namespace {

// Loaded once for the process, by the first server that starts.
const engine::ModuleTable<ServerModule>& module() {
    static const engine::ModuleTable<ServerModule> loaded =
        engine::loadModuleTable<ServerModule>(kServerModuleFile, kServerModuleEntry, "ad server");
    return loaded;
}

}  // namespace

struct Server::Impl {
    Options options;
    const ServerModule* table = nullptr;
    void* server = nullptr;
};

Server::Server(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

Server::~Server() {
    if (impl_->server) impl_->table->destroy(impl_->server);
}

engine::Result<int> Server::start() {
    if (!impl_->server) {
        const engine::ModuleTable<ServerModule>& loaded = module();
        if (!loaded.table) return engine::Result<int>::failure(loaded.error);
        impl_->table = loaded.table;
        impl_->server = impl_->table->create(impl_->options, engine::writeModuleLog);
    }
    return impl_->table->start(impl_->server);
}

void Server::stop() {
    if (impl_->server) impl_->table->stop(impl_->server);
}

bool Server::running() const {
    return impl_->server && impl_->table->running(impl_->server);
}

int Server::port() const {
    return impl_->server ? impl_->table->port(impl_->server) : 0;
}

std::string Server::baseUrl() const {
    return impl_->server ? impl_->table->baseUrl(impl_->server) : "";
}

std::string Server::report() {
    return impl_->server ? impl_->table->report(impl_->server) : "";
}

}  // namespace adserver
