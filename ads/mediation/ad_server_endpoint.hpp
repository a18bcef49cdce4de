#pragma once
// Where the ad layer's requests go for one run: the ad server's base address
// ("https://ads.example.org", "http://127.0.0.1:8080"), to which the endpoints' paths are
// appended, and the certificates to trust for it. The ad-server setting of the command line
// decides it (ads/server_setting); no address: ads are off for this run.

#include <optional>
#include <string>

namespace ads {

struct AdServerEndpoint {
    std::optional<std::string> url;
    // PEM file of the certificates to trust instead of the system store.
    std::optional<std::string> caFile = {};
};

}  // namespace ads
