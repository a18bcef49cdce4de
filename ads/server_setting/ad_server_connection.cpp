#include "ads/server_setting/ad_server_connection.hpp"

#include <filesystem>

#include "ads/mediation/ad_services.hpp"
#include "adserver/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/net/http_client.hpp"
#include "engine/net/url_policy.hpp"

namespace ads {

using engine::Log;

AdServerConnection::AdServerConnection(engine::Runtime& rt, AdServerSettingOptions options) {
    const std::string& setting = options.setting;
    if (setting == "off") {
        Log::info("ad server: off; this run has no ads");
    } else if (setting == "embedded") {
        std::filesystem::path data = rt.options().assetsDir / "adserver";
        adserver::Server::Options o;
        o.dbPath = ":memory:";  // a fresh copy of the sample data on every run
        o.seedPath = (data / "seed.sql").string();
        o.staticDir = (data / "static").string();
        o.threads = 2;
        server_ = std::make_unique<adserver::Server>(o);
        adserver::Server::StartResult started = server_->start();
        if (started.ok()) {
            baseUrl_ = server_->baseUrl();
            Log::info("ad server: embedded at " + baseUrl_);
        } else {
            Log::error("ad server: the embedded server did not start (" + started.error +
                       "); this run has no ads");
            server_.reset();
        }
    } else {
        engine::UrlCheck check = engine::checkUrl(setting);
        if (check.refusal)
            Log::warning("ad server: " + setting + " will be refused: " + *check.refusal);
        baseUrl_ = setting;
        Log::info("ad server: " + baseUrl_);
    }

    AdServices services;
    if (!baseUrl_.empty()) {
        http_ = std::make_unique<engine::HttpClient>(rt.mainQueue());
        services.http = http_.get();
        services.adServerUrl = baseUrl_;
        if (!options.caFile.empty()) services.caFile = options.caFile;
    }
    AdServices::install(std::move(services));
}

AdServerConnection::~AdServerConnection() {
    AdServices::install({});
    http_.reset();
    if (server_) server_->stop();
}

}  // namespace ads
