// The game's adserver::Server: the real one lives in maze3d-adserver.so (server_module.hpp),
// loaded from beside the running binary (or its ../lib/maze3d) on the first start().

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "adserver/server.hpp"
#include "adserver/server_module.hpp"
#include "engine/core/log.hpp"

namespace adserver {
namespace {

void writeLog(int level, const char* text, std::size_t length) {
    engine::Log::write(engine::LogLevel(level), std::string_view(text, length));
}

struct LoadedModule {
    const ServerModule* table = nullptr;
    std::string error;
};

LoadedModule loadModule() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string tried;
    for (const std::filesystem::path& file :
         {self.parent_path() / kServerModuleFile,
          self.parent_path() / ".." / "lib" / "maze3d" / kServerModuleFile}) {
        if (!std::filesystem::exists(file, ec)) {
            tried += (tried.empty() ? "" : ", ") + file.string();
            continue;
        }
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            return {nullptr, file.string() + ": " + (why ? why : "cannot be loaded")};
        }
        using Entry = const ServerModule* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(library, kServerModuleEntry));
        const ServerModule* table = entry ? entry() : nullptr;
        if (!table || table->version != ServerModule::kVersion)
            return {nullptr, file.string() + " is not this game's ad server module"};
        return {table, ""};
    }
    return {nullptr, "no " + std::string(kServerModuleFile) + " (looked for " + tried + ")"};
}

// Loaded once for the process, by the first server that starts.
const LoadedModule& module() {
    static const LoadedModule loaded = loadModule();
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

Server::StartResult Server::start() {
    if (!impl_->server) {
        const LoadedModule& loaded = module();
        if (!loaded.table) return {0, loaded.error};
        impl_->table = loaded.table;
        impl_->server = impl_->table->create(impl_->options, writeLog);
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
