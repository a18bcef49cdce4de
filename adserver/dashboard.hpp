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
//                        (/admin/login?refused)
//   POST /admin/logout   ends the session, redirects to the login
//
// The charts are SVG drawn here, inside the page: no script runs on these pages at all (their
// Content-Security-Policy allows none), nothing has to be vendored or kept up to date, and every
// bar carries the figures it stands for (data-impressions, data-clicks). The pages cannot be
// framed, are never cached, and their cookie is HttpOnly, SameSite=Strict, for /admin only, and
// Secure when clients reach the server over https. Without a password hash the dashboard is off
// (404).

#include <httplib.h>

#include <chrono>
#include <optional>
#include <string>

#include "adserver/admin_access.hpp"
#include "adserver/time_zone.hpp"

namespace adserver {

class Database;

struct DashboardSettings {
    std::optional<AdminPassword> password;  // none: the dashboard is off
    TimeZone zone;
    bool secureCookie = false;  // clients reach the server over https
    std::chrono::milliseconds failedLoginDelay{1000};
    std::chrono::seconds sessionLength{12 * 3600};
};

class Dashboard {
  public:
    Dashboard(Database& db, DashboardSettings settings);

    // The exact paths this answers (server.hpp's routes hand them here).
    static bool owns(const std::string& path);
    // The paths that take a form (POST).
    static bool takesForm(const std::string& path);

    void get(const httplib::Request& req, httplib::Response& res);
    void post(const httplib::Request& req, httplib::Response& res);

  private:
    engine::Result<bool> signedIn(const httplib::Request& req);
    void login(const httplib::Request& req, httplib::Response& res);
    void logout(const httplib::Request& req, httplib::Response& res);
    void figures(httplib::Response& res);
    void answerPage(httplib::Response& res, int status, const std::string& html);
    std::string cookie(const std::string& value, long maxAgeSeconds) const;

    Database& db_;
    DashboardSettings settings_;
};

}  // namespace adserver
