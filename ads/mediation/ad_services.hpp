#pragma once
// What the ad layer needs from outside the scene, in one place: the HTTP client its requests go
// through, where the ad server is, and the clock and device bridge it reads. The program (and a
// test) installs them after creating its runtime; creating a runtime puts everything back to
// "nothing installed", in which the configuration step fails as with no network, the clock is the
// system clock and the bridge is the platform's.
//
// Read on the main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class HttpClient;
}
namespace sdk {
class DeviceBridge;
}

namespace ads {

struct AdServices {
    // Not owned; must outlive its use (the program keeps it for the whole run).
    engine::HttpClient* http = nullptr;
    // The ad server's base address ("https://ads.example.org", "http://127.0.0.1:8080"), to
    // which the endpoints' paths are appended. None: ads are off for this run.
    std::optional<std::string> adServerUrl;
    // PEM file of the certificates to trust for the ad server instead of the system store.
    std::optional<std::string> caFile;
    // Whole seconds since 1970-01-01 00:00 UTC. Empty: the system clock.
    std::function<std::int64_t()> clock;
    // Not owned. None: sdk::platformDeviceBridge().
    sdk::DeviceBridge* deviceBridge = nullptr;

    static const AdServices& current();
    static void install(AdServices services);
};

}  // namespace ads
