#pragma once
// The maker's dashboard at /admin: after a login, read-only pages with impressions, clicks and
// click-through rate per day, per campaign and per placement, as tables and as charts. The
// figures come from the queries of the report (event_log.hpp), so the dashboard and
// `maze-adserver --report` always agree; days are the maker's (time_zone.hpp).
//
//   GET  /admin          the figures; without a session, a redirect to the login (303)
//   GET  /admin/login    the login form
//   POST /admin/login    password=...: a session cookie and a redirect to /admin (303); a wrong
//                        password, after a delay, a redirect to the form saying so
//                        (/admin/login?refused); past the tries an address has (login_guard.hpp),
//                        429 with Retry-After
//   POST /admin/logout   ends the session, redirects to the login
//
// Both forms are taken only from the dashboard's own pages: a POST whose Origin (or, without
// one, Referer) is another site's, "null", or missing is refused (403), so no other site's page
// can log the maker in or out. The pages send their origin with their forms and their address
// to no other site (Referrer-Policy: same-origin). A refused login waits on a timer, holding no
// thread; the password is hashed on threads of its own, a few at a time.
//
// The charts are SVG drawn here, inside the page: no script runs on these pages at all (their
// Content-Security-Policy allows none), nothing has to be vendored or kept up to date, and every
// bar carries the figures it stands for (data-impressions, data-clicks). The pages cannot be
// framed, are never cached, and their cookie is HttpOnly, SameSite=Strict, for /admin only, and
// Secure when clients reach the server over https. Without a password hash the dashboard is off
// (404).

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "adserver/http/request.hpp"
#include "adserver/reports/admin_access.hpp"
#include "adserver/reports/login_guard.hpp"
#include "adserver/storage/time_zone.hpp"

namespace adserver {

class Database;
class WorkPool;

struct DashboardSettings {
    std::optional<AdminPassword> password;  // none: the dashboard is off
    TimeZone zone;
    bool secureCookie = false;  // clients reach the server over https
    std::chrono::milliseconds failedLoginDelay{1000};
    std::chrono::seconds sessionLength{12 * 3600};
    // The origins ("https://ads.example.org") the dashboard's pages are served from; a form's
    // Origin may also be `scheme` with the request's own Host.
    std::vector<std::string> origins;
    std::string scheme = "http";
    LoginGuard::Limits login;
};

class Dashboard {
  public:
    // `work` runs what reads the database and the refusals' delays; `hashing` the password
    // hashes (as many threads as hashes may run at once). All must outlive the dashboard.
    Dashboard(Database& db, DashboardSettings settings, WorkPool& work, WorkPool& hashing);

    // The exact paths this answers (server.hpp's routes hand them here).
    static bool owns(const std::string& path);
    // The paths that take a form (POST), and the most form they take.
    static bool takesForm(const std::string& path);
    static constexpr std::size_t kFormLimit = 4096;

    // Reads the database: call it where waiting is allowed.
    void get(const Request& req, Response& res);
    // Answers through `reply`, later; `req` must live until then.
    void post(const Request& req, Reply reply);

  private:
    bool fromOurPages(const Request& req) const;
    engine::Result<bool> signedIn(const Request& req);
    void login(const Request& req, Reply reply);
    Response startSession();
    void logout(const Request& req, Response& res);
    void figures(Response& res);
    void answerPage(Response& res, int status, const std::string& html);
    std::string cookie(const std::string& value, long maxAgeSeconds) const;

    Database& db_;
    DashboardSettings settings_;
    WorkPool& work_;
    WorkPool& hashing_;
    LoginGuard guard_;
};

}  // namespace adserver
