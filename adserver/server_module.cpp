// maze3d-adserver.so: the reference ad server behind the table server_module.hpp describes.

#include "adserver/server_module.hpp"

#include "engine/core/log.hpp"

namespace {

using adserver::Server;

// The module's log writes into the loading program's.
void (*gLog)(int, const char*, std::size_t) = nullptr;

void* create(const Server::Options& options, void (*log)(int, const char*, std::size_t)) {
    // Only the first call that brings a log installs the sink, and later servers share it. gLog is
    // set before setSink because the lambda captures nothing and reads gLog for each entry.
    if (log && !gLog) {
        gLog = log;
        engine::Log::setSink([](const engine::LogEntry& entry) {
            gLog(int(entry.level), entry.text.data(), entry.text.size());
        });
    }
    // The caller owns this server through an opaque pointer and gives it back to destroy. The
    // other functions cast that pointer without a check, so they accept only what create returned.
    return new Server(options);
}

void destroy(void* server) {
    delete static_cast<Server*>(server);
}

engine::Result<int> start(void* server) {
    return static_cast<Server*>(server)->start();
}

void stop(void* server) {
    static_cast<Server*>(server)->stop();
}

bool running(const void* server) {
    return static_cast<const Server*>(server)->running();
}

int port(const void* server) {
    return static_cast<const Server*>(server)->port();
}

std::string baseUrl(const void* server) {
    return static_cast<const Server*>(server)->baseUrl();
}

std::string report(void* server) {
    return static_cast<Server*>(server)->report();
}

// The initializers are positional, so their order must follow the fields of ServerModule.
const adserver::ServerModule kModule{
    adserver::ServerModule::kVersion, create, destroy, start, stop, running, port, baseUrl, report};

}  // namespace

extern "C" __attribute__((visibility("default"))) const adserver::ServerModule*
maze_adserver_module() {
    // kModule has static storage, so the pointer holds while the module stays loaded.
    return &kModule;
}
