#pragma once
// The maker's dashboard at /admin: after a login, pages with impressions, clicks and
// click-through rate per day, per campaign and per placement, as tables and as charts, and the
// console's pages (admin_pages.hpp) beside them. The figures come from the queries of the report
// (event_log.hpp), so the dashboard and `maze-adserver --report` always agree; days are the
// maker's (time_zone.hpp).
//
//   GET  /admin          the figures; without a session, a redirect to the login (303)
//   GET  /admin/login    the login form
//   POST /admin/login    username=...&password=...: a session cookie and a redirect to /admin
//                        (303); no name is the built-in user (the maker's hash). A wrong name or
//                        password, after a delay, a redirect to the form saying so
//                        (/admin/login?refused); past the tries an address has (login_guard.hpp),
//                        429 with Retry-After
//   POST /admin/logout   ends the session, redirects to the login
//   anything the console owns: its pages, for the signed-in user (admin_pages.hpp)
//
// Every form is taken only from the dashboard's own pages: a POST whose Origin (or, without
// one, Referer) is another site's, "null", or missing is refused (403), so no other site's page
// can log the maker in or out; and every form but the login carries the session's form token
// (admin_access.hpp), without which it is refused too (403). Only editors' forms reach the
// console (a viewer's get 403). A request a script made (Sec-Fetch-Mode other than "navigate")
// is refused (403), and the pages open no window a script elsewhere could reach
// (Cross-Origin-Opener-Policy): the campaigns' own pages, on this origin, cannot act through
// the maker's session. The pages send their origin with their forms and their address
// to no other site (Referrer-Policy: same-origin). A refused login waits on a timer, holding no
// thread; passwords are hashed on threads of their own, a few at a time, and an unknown name
// costs a hash like a known one. The large forms the console takes are read a few at a time.
//
// The charts are SVG drawn here, inside the page: no script runs on these pages at all (their
// Content-Security-Policy allows none), nothing has to be vendored or kept up to date, and every
// bar carries the figures it stands for (data-impressions, data-clicks). The pages cannot be
// framed, are never cached, and their cookie is HttpOnly, SameSite=Strict, for /admin only, and
// Secure when clients reach the server over https. Without a password hash and without users
// the dashboard is off (404).

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adserver/http/http_server.hpp"
#include "adserver/http/request.hpp"
#include "adserver/reports/admin_access.hpp"
#include "adserver/reports/admin_pages.hpp"
#include "adserver/reports/login_guard.hpp"
#include "adserver/storage/time_zone.hpp"

namespace adserver {

class Database;
class WorkPool;

struct DashboardSettings {
    std::optional<AdminPassword> password;  // the built-in user's; none: there is none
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
    // hashes (as many threads as hashes may run at once). All must outlive the dashboard, and so
    // must `pages` (none: only the figures).
    Dashboard(Database& db, DashboardSettings settings, WorkPool& work, WorkPool& hashing,
              AdminPages* pages = nullptr);

    // The paths this answers (server.hpp's routes hand them here).
    bool owns(const std::string& path) const;
    // What a POST to one of them may send, checked from its head; nothing for other paths.
    std::optional<Intake> intake(const Request& head);
    static constexpr std::size_t kFormLimit = 4096;
    // The console's forms larger than kFormLimit being read or answered at once; more get 503.
    static constexpr std::size_t kLargeFormsAtOnce = 8;

    // Reads the database: call it where waiting is allowed.
    void get(const Request& req, Response& res);
    // Answers through `reply`, later; `req` must live until then.
    void post(const Request& req, Reply reply);

  private:
    static bool askedByScript(const Request& req);
    bool fromOurPages(const Request& req) const;
    void acceptPost(const Request& req, Reply reply);
    engine::Result<bool> enabled();
    engine::Result<std::optional<Visitor>> signedIn(const Request& req);
    void login(const Request& req, Reply reply);
    void checkLogin(const Request& req, Reply reply);
    Response startSession(const std::string& user);
    void formPost(const Request& req, Response& res);
    void logout(const Request& req, Response& res);
    void figures(const Visitor& visitor, Response& res);
    std::string cookie(const std::string& value, long maxAgeSeconds) const;

    Database& db_;
    DashboardSettings settings_;
    WorkPool& work_;
    WorkPool& hashing_;
    AdminPages* pages_;
    LoginGuard guard_;
    // What a login with an unknown name is compared with, so that it costs what a known one does.
    std::optional<AdminPassword> decoy_;
    std::shared_ptr<std::atomic<std::size_t>> largeForms_;
};

}  // namespace adserver
