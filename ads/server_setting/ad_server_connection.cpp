#include "ads/server_setting/ad_server_connection.hpp"

#include <filesystem>

#include "adserver/server.hpp"
#include "engine/core/log.hpp"
#include "engine/net/url_policy.hpp"

namespace ads {

using engine::Log;

AdServerConnection::AdServerConnection(const std::filesystem::path& assetsDir,
                                       AdServerSettingOptions options) {
    const std::string& setting = options.setting;
    std::string baseUrl;
    if (setting == "off") {
        Log::info("ad server: off; this run has no ads");
    } else if (setting == "embedded") {
        std::filesystem::path data = assetsDir / "adserver";
        adserver::Server::Options o;
        o.dbPath = ":memory:";  // a fresh copy of the sample data on every run
        o.seedPath = (data / "seed.sql").string();
        o.staticDir = (data / "static").string();
        o.threads = 2;
        server_ = std::make_unique<adserver::Server>(o);
        adserver::Server::StartResult started = server_->start();
        if (started.ok()) {
            baseUrl = server_->baseUrl();
            Log::info("ad server: embedded at " + baseUrl);
        } else {
            Log::error("ad server: the embedded server did not start (" + started.error +
                       "); this run has no ads");
            server_.reset();
        }
    } else if (setting.find_first_of("?#") != std::string::npos) {
        // The endpoints' paths are appended to the base address: after a query or a fragment
        // they would become part of it and never reach the server as paths.
        Log::error("ad server: " + setting +
                   " is refused: a base address holds no query or fragment ('?' or '#'); this "
                   "run has no ads");
    } else {
        engine::UrlCheck check = engine::checkUrl(setting);
        if (check.refusal)
            Log::warning("ad server: " + setting + " will be refused: " + *check.refusal);
        baseUrl = setting;
        Log::info("ad server: " + baseUrl);
    }
    if (baseUrl.empty()) return;
    endpoint_.url = baseUrl;
    if (!options.caFile.empty()) endpoint_.caFile = options.caFile;
}

AdServerConnection::~AdServerConnection() {
    if (server_) server_->stop();
}

}  // namespace ads
