#pragma once
// The reference ad server as a loadable module (maze3d-adserver.so): the game embeds the server
// only when its ad-server setting is "embedded", so the HTTP server, TLS and SQLite libraries
// the server links are loaded then, not at every start. The game's adserver::Server
// (server_loader.cpp) loads the module on its first start() and hands each call to the one in
// the module through this table. The module keeps all of its own symbols to itself; its log
// lines go to the log of the program that loaded it.

#include <cstddef>
#include <string>

#include "adserver/server.hpp"

namespace adserver {

struct ServerModule {
    static constexpr int kVersion = 3;
    int version;
    // A stopped server; `log` receives each of its log lines (level as engine::LogLevel).
    void* (*create)(const Server::Options& options,
                    void (*log)(int level, const char* text, std::size_t length));
    void (*destroy)(void* server);
    engine::Result<int> (*start)(void* server);
    void (*stop)(void* server);
    bool (*running)(const void* server);
    int (*port)(const void* server);
    std::string (*baseUrl)(const void* server);
    std::string (*report)(void* server);
};

// The module's one exported name: a function answering its table.
inline constexpr const char* kServerModuleEntry = "maze_adserver_module";
inline constexpr const char* kServerModuleFile = "maze3d-adserver.so";

}  // namespace adserver
