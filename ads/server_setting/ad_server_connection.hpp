#pragma once
// The game's ad-server setting made real for one run: where the ad layer's requests go, and the
// HTTP client they go through.
//
//   "embedded"  the reference ad server runs in this process on 127.0.0.1, on a free port, with
//               a fresh in-memory copy of the bundled sample data (the assets' "adserver"
//               folder), so a fresh checkout shows the whole ad flow with no network;
//   "off"       no ad server: the configuration step fails at once, as with no network, and
//               the run has no ads;
//   an address  a real server, "https://host[:port][/base]" (plain http only to this machine;
//               the HTTP client refuses anything else) holding no query or fragment. An
//               address refused is refused here, once, with a line: the run has no ads.
//
// The first scene hands endpoint() to the mediation controller; keep the connection for the whole
// run (an embedded server stops with it).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/server_endpoint.hpp"

namespace adserver {
class Server;
}

namespace ads {

struct AdServerSettingOptions {
    std::string setting = "embedded";
    std::string caFile =
        {};  // PEM certificates to trust for the ad server; empty: the system store
};

class AdServerConnection {
  public:
    // Starts what the setting needs; an embedded server takes its sample data from the game's
    // `assetsDir`. Never throws: a server that cannot start is logged and the run goes on
    // without ads.
    AdServerConnection(const std::filesystem::path& assetsDir, AdServerSettingOptions options);
    // Stops an embedded server.
    ~AdServerConnection();
    AdServerConnection(const AdServerConnection&) = delete;
    AdServerConnection& operator=(const AdServerConnection&) = delete;

    // Where the ad layer's requests go; none when ads are off.
    const std::optional<engine::ServerEndpoint>& endpoint() const { return endpoint_; }

  private:
    std::unique_ptr<adserver::Server> server_;
    std::optional<engine::ServerEndpoint> endpoint_;
};

}  // namespace ads
