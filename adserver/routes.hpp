#pragma once
// The routing table: every request the server receives ends in one of these handlers, the
// endpoints of server.hpp by exact path and the static folder for everything else, and every
// answer can be logged. A handler that cannot answer (the database failed, or a library threw at
// this boundary) logs why and answers 500, or 503 while the database is not answering; nothing a
// client sends escapes to the transport. Every answer names its content type and carries
// "X-Content-Type-Options: nosniff", so no browser reads a page or a JSON answer as something
// else.
//
// Requests are answered on the I/O thread that read them when nothing has to wait: the static
// pages, and configurations and campaign lists the cache holds. What needs the database runs on
// the work pool; an event is answered by the event writer once its batch is committed.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "adserver/http/http_server.hpp"
#include "adserver/storage/time_zone.hpp"
#include "adserver/timed_cache.hpp"
#include "engine/core/result.hpp"

namespace adserver {

class Dashboard;
class Database;
class EventWriter;
class WorkPool;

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

class Routes final : public HttpHandler {
  public:
    // `db`, `events`, `dashboard` and `work` must outlive these routes; `staticRoot` and
    // `webRoot` (the game's web build, web_build.hpp) are canonical, or empty for none.
    // `logRequests`: a log line for every answer. `zone`: the maker's, whose days campaigns
    // start and end on.
    Routes(Database& db, EventWriter& events, Dashboard& dashboard, WorkPool& work,
           std::filesystem::path staticRoot, std::filesystem::path webRoot, SiteAddress site,
           CacheSettings cache, bool logRequests, TimeZone zone = {});
    Routes(const Routes&) = delete;
    Routes& operator=(const Routes&) = delete;

    Intake intake(const Request& head) override;
    void handle(const Request& req, Reply reply) override;
    Response refusal(int status, std::string_view message) override;
    void answered(const Request& req, int status) override;

    // Drops every answer kept from the database, so this server's next requests read what was
    // just changed there (other servers read it within the cache's time).
    void forgetCachedAnswers();

    // How a handler ended: its answer is in the response, or it hands it to the reply later, or
    // it must wait for the database and runs again where waiting is allowed.
    enum class Outcome { Answered, Later, MustWait };

  private:
    Outcome route(const Request& req, Response& res, Reply& reply, bool mayWait);

    Outcome appConfigurationRequest(const Request& req, Response& res, bool mayWait);
    Outcome campaignsRequest(const Request& req, Response& res, bool mayWait);
    Outcome eventRequest(const Request& req, Response& res, Reply& reply, bool mayWait);
    void activationRequest(const Request& req, Response& res);
    // The file at `path` of the folder `root`, else 404.
    void staticRequest(const std::filesystem::path& root, const std::string& path,
                       const Request& req, Response& res);

    // A configuration or campaign list as it is sent, or that there is no such app.
    struct Answer {
        bool found = false;
        std::string body;
    };
    using CampaignIds = std::set<std::string, std::less<>>;
    // Whether pages may report events for `campanya`: a campaign of the catalogue (its ids as
    // they were at most the cache's time ago) or the default pages' one. Events for any other id
    // are refused, never stored. Or why the database could not say; nothing when it would have
    // to ask the database and `mayWait` is false.
    std::optional<engine::Result<bool>> reportable(const std::string& campanya, bool mayWait);

    Database& db_;
    EventWriter& events_;
    Dashboard& dashboard_;
    WorkPool& work_;
    std::filesystem::path staticRoot_;
    std::filesystem::path webRoot_;
    SiteAddress site_;
    TimedCache<Answer> answers_;
    TimedCache<CampaignIds> campaignIds_;
    const bool logRequests_;
    const TimeZone zone_;
};

}  // namespace adserver
