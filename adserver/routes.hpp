#pragma once
// The routing table: every request the server receives ends in one of these handlers, the
// endpoints of server.hpp by exact path and the static folder for everything else, and every
// answer is logged. A handler that cannot answer (the database failed, or a library threw at this
// boundary) logs why and answers 500; nothing a client sends escapes to httplib. Every answer
// names its content type and carries "X-Content-Type-Options: nosniff", so no browser reads a
// page or a JSON answer as something else.

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "adserver/timed_cache.hpp"
#include "engine/core/result.hpp"

namespace adserver {

class Dashboard;
class Database;
class EventWriter;

// Where clients reach this server.
struct SiteAddress {
    std::string scheme;  // "http" or "https"
    std::string host;    // the address the server listens on
    int port = 0;        // the bound port
    // The base of the page addresses in campaign documents, without a trailing slash: the
    // public base address (public_url.hpp) when one is set, else origin().
    std::string pageBase;
    // "scheme://host:port", an IPv6 host in brackets.
    std::string origin() const;
};

// How long, and how many, answers of the database a server keeps (timed_cache.hpp): app
// configurations, campaign lists and the catalogue's campaign ids.
struct CacheSettings {
    std::chrono::milliseconds ttl{2000};
    std::size_t entries = 4096;
};

class Routes {
  public:
    // `db`, `events` and `dashboard` must outlive these routes; `staticRoot` and `webRoot` (the
    // game's web build, web_build.hpp) are canonical, or empty for none.
    Routes(Database& db, EventWriter& events, Dashboard& dashboard,
           std::filesystem::path staticRoot, std::filesystem::path webRoot, SiteAddress site,
           CacheSettings cache);
    Routes(const Routes&) = delete;
    Routes& operator=(const Routes&) = delete;

    // Hands every request of `http` to these routes; they must outlive its serving.
    // `afterAnswer`, when given, is called after each answer is written and logged.
    using AfterAnswer = std::function<void(const httplib::Request&, const httplib::Response&)>;
    void install(httplib::Server& http, AfterAnswer afterAnswer = {});

  private:
    httplib::Server::HandlerResponse route(const httplib::Request& req, httplib::Response& res);
    httplib::Server::HandlerResponse onError(const httplib::Request& req, httplib::Response& res);

    void appConfigurationRequest(const httplib::Request& req, httplib::Response& res);
    void campaignsRequest(const httplib::Request& req, httplib::Response& res);
    void eventRequest(const httplib::Request& req, httplib::Response& res);
    void activationRequest(const httplib::Request& req, httplib::Response& res);
    // The file at `path` of the folder `root`, else 404.
    void staticRequest(const std::filesystem::path& root, const std::string& path,
                       httplib::Response& res);

    // A configuration or campaign list as it is sent, or that there is no such app.
    struct Answer {
        bool found = false;
        std::string body;
    };
    using CampaignIds = std::set<std::string, std::less<>>;
    // Whether pages may report events for `campanya`: a campaign of the catalogue (its ids as
    // they were at most the cache's time ago) or the default pages' one. Events for any other id
    // are refused, never stored. Or why the database could not say.
    engine::Result<bool> reportable(const std::string& campanya);

    Database& db_;
    EventWriter& events_;
    Dashboard& dashboard_;
    std::filesystem::path staticRoot_;
    std::filesystem::path webRoot_;
    SiteAddress site_;
    TimedCache<Answer> answers_;
    TimedCache<CampaignIds> campaignIds_;
};

}  // namespace adserver
