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
//               the HTTP client refuses anything else, and the step then fails).
//
// Create it after the runtime (creating a runtime resets the ad services) and before the first
// scene starts; destroy it before the runtime (its client posts to the runtime's queue).

#include <memory>
#include <string>

namespace adserver {
class Server;
}
namespace engine {
class HttpClient;
class Runtime;
}  // namespace engine

namespace ads {

struct AdServerSettingOptions {
    std::string setting = "embedded";
    std::string caFile;  // PEM certificates to trust for the ad server; empty: the system store
};

class AdServerConnection {
  public:
    // Starts what the setting needs and installs the ad services for `rt`. Never throws: a
    // server that cannot start is logged and the run goes on without ads.
    AdServerConnection(engine::Runtime& rt, AdServerSettingOptions options);
    // Uninstalls the services, ends the client's transfers and stops an embedded server.
    ~AdServerConnection();
    AdServerConnection(const AdServerConnection&) = delete;
    AdServerConnection& operator=(const AdServerConnection&) = delete;

    // The base address the ad layer requests from; empty when ads are off.
    const std::string& baseUrl() const { return baseUrl_; }

  private:
    std::unique_ptr<adserver::Server> server_;
    std::unique_ptr<engine::HttpClient> http_;
    std::string baseUrl_;
};

}  // namespace ads
