/*
 * Resolves the ad-server setting into an endpoint once, at construction. An embedded server is
 * started first because its address is known only afterwards; both kinds of address then pass the
 * same parse. endpoint_ is assigned last, so each early return leaves it empty, which is how
 * callers see a run without ads.
 */
#include "ads/server_setting/ad_server_connection.hpp"

#include <filesystem>

#include "adserver/server.hpp"
#include "engine/core/log.hpp"

namespace ads {

using engine::Log;

AdServerConnection::AdServerConnection(const std::filesystem::path& assetsDir,
                                       AdServerSettingOptions options) {
    const std::string& setting = options.setting;
    std::string baseUrl;
    if (setting == "off") {
        Log::info("ad server: off; this run has no ads");
        return;
    }
    if (setting == "embedded") {
        std::filesystem::path data = assetsDir / "adserver";
        adserver::Server::Options o;
        o.dbPath = ":memory:";  // a fresh copy of the sample data on every run
        o.seedPath = (data / "seed.sql").string();
        o.staticDir = (data / "static").string();
        o.threads = 2;
        server_ = std::make_unique<adserver::Server>(o);
        engine::Result<int> started = server_->start();
        if (!started.ok()) {
            Log::error("ad server: the embedded server did not start (" + started.error() +
                       "); this run has no ads");
            // Dropping the server here keeps the destructor from calling stop on one that did not
            // start.
            server_.reset();
            return;
        }
        baseUrl = server_->baseUrl();
    } else {
        baseUrl = setting;
    }
    std::optional<std::string> caFile;
    // An empty path becomes no value at all, so the parser is not handed an empty file name.
    if (!options.caFile.empty()) caFile = options.caFile;
    engine::Result<engine::ServerEndpoint> checked =
        engine::ServerEndpoint::parse(baseUrl, std::move(caFile));
    if (!checked.ok()) {
        Log::error("ad server: " + baseUrl + " is refused: " + checked.error() +
                   "; this run has no ads");
        return;
    }
    endpoint_ = std::move(checked.value());
    Log::info(server_ ? "ad server: embedded at " + baseUrl : "ad server: " + baseUrl);
}

AdServerConnection::~AdServerConnection() {
    // server_ is null when ads are off, when the setting is an address, or when the embedded start
    // failed.
    if (server_) server_->stop();
}

}  // namespace ads
