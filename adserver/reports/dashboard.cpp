/*
 * Serves the login, the figures and the console's pages under /admin, and draws the charts as SVG
 * text. A GET runs on the caller's thread and passes the script check, enabled() and signedIn()
 * before any page is made. A POST moves between pools: origin checks come first, then a login goes
 * through guard_ to hashing_ and on to work_, while other forms go straight to work_ and formPost.
 * Work handed to a pool keeps a reference to the request, so the request must outlive the reply.
 * Each database call is made under db_.lock(), which is let go before hashing or page building
 * starts.
 */
#include "adserver/reports/dashboard.hpp"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "adserver/base/query_values.hpp"
#include "adserver/base/work_pool.hpp"
#include "adserver/reports/admin_html.hpp"
#include "adserver/reports/terminal_text.hpp"
#include "adserver/storage/database.hpp"
#include "adserver/storage/event_log.hpp"
#include "engine/core/log.hpp"

namespace adserver {

using engine::Log;

namespace {

// sessionToken() reads the cookie by this name and cookie() writes it, so a new name here leaves
// every signed-in browser without a session.
constexpr const char* kCookie = "maze_admin";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
// The legend and the bars share these two colours; a bar drawn in another one would no longer
// match its key.
constexpr const char* kImpressionColour = "#3b6fb6";
constexpr const char* kClickColour = "#e08a2e";

// Wall-clock time, not a steady clock: session ends are stored in the database and must still mean
// the same after a restart.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Click-through rate as a percentage with one decimal: 3 clicks on 200 impressions give "1.5 %".
// Without impressions there is nothing to divide by, so a dash stands in, even when there are
// clicks.
std::string rate(std::int64_t clicks, std::int64_t impressions) {
    if (impressions == 0) return "–";
    char out[32];
    std::snprintf(out, sizeof out, "%.1f %%", 100.0 * double(clicks) / double(impressions));
    return out;
}

// SVG coordinates with one decimal, which keeps the markup short: 100.571 becomes "100.6".
std::string number(double v) {
    char out[32];
    std::snprintf(out, sizeof out, "%.1f", v);
    return out;
}

// One line of a chart and of its table.
struct Row {
    std::string label;
    std::string note;  // a second column of the table (a campaign's name), may be empty
    std::int64_t impressions = 0;
    std::int64_t clicks = 0;
};

// The key to the two colours, with its top at `y`. SVG places text by its baseline, hence the 11
// units added to line the words up with squares 12 high.
std::string legend(int y) {
    return "<g class=\"legend\"><rect x=\"0\" y=\"" + std::to_string(y) +
           "\" width=\"12\" height=\"12\" fill=\"" + kImpressionColour + "\"/><text x=\"18\" y=\"" +
           std::to_string(y + 11) + "\">impressions</text><rect x=\"120\" y=\"" +
           std::to_string(y) + "\" width=\"12\" height=\"12\" fill=\"" + kClickColour +
           "\"/><text x=\"138\" y=\"" + std::to_string(y + 11) + "\">clicks</text></g>";
}

// The label is escaped because it lands inside a quoted attribute. An empty label stays empty
// here, while the visible text shows "(none)".
std::string rowData(const Row& r) {
    return " data-label=\"" + htmlEscaped(r.label) + "\" data-impressions=\"" +
           std::to_string(r.impressions) + "\" data-clicks=\"" + std::to_string(r.clicks) + "\"";
}

// Two bars a row, impressions over clicks, on one scale.
std::string horizontalBars(const std::string& title, const std::vector<Row>& rows) {
    constexpr int kWidth = 720, kLabel = 230, kBars = 400, kRow = 34, kTop = 24;
    // Starts at 1 rather than 0, so that rows whose counts are all zero, or no rows at all, do not
    // divide by zero below.
    std::int64_t most = 1;
    for (const Row& r : rows) most = std::max({most, r.impressions, r.clicks});
    // The legend's strip, 34 units a row and a small margin: three rows give 24 + 102 + 8 = 134.
    // With no rows the chart is 32 high and holds just the legend.
    const int height = kTop + kRow * int(rows.size()) + 8;
    std::string svg = "<svg class=\"chart\" role=\"img\" aria-label=\"" + htmlEscaped(title) +
                      "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(height) +
                      "\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
                      std::to_string(height) + "\">" + legend(0);
    int y = kTop;
    for (const Row& r : rows) {
        // The largest count of either kind fills all 400 units. With a maximum of 800, 200
        // impressions are 100 wide and their figure starts at 230 + 100 + 6 = 336. The longest bar
        // ends at 630, which leaves room for its number within the 720.
        const double wi = double(kBars) * double(r.impressions) / double(most);
        const double wc = double(kBars) * double(r.clicks) / double(most);
        svg += "<g class=\"row\"" + rowData(r) + ">";
        svg += "<text x=\"0\" y=\"" + std::to_string(y + 20) + "\">" +
               htmlEscaped(r.label.empty() ? "(none)" : r.label) + "</text>";
        svg += "<rect class=\"impressions\" x=\"" + std::to_string(kLabel) + "\" y=\"" +
               std::to_string(y + 4) + "\" width=\"" + number(wi) + "\" height=\"12\" fill=\"" +
               kImpressionColour + "\"/>";
        svg += "<rect class=\"clicks\" x=\"" + std::to_string(kLabel) + "\" y=\"" +
               std::to_string(y + 18) + "\" width=\"" + number(wc) + "\" height=\"12\" fill=\"" +
               kClickColour + "\"/>";
        svg += "<text class=\"value\" x=\"" + number(kLabel + wi + 6) + "\" y=\"" +
               std::to_string(y + 15) + "\">" + std::to_string(r.impressions) + "</text>";
        svg += "<text class=\"value\" x=\"" + number(kLabel + wc + 6) + "\" y=\"" +
               std::to_string(y + 29) + "\">" + std::to_string(r.clicks) + "</text></g>";
        y += kRow;
    }
    return svg + "</svg>";
}

// A pair of columns a day, impressions beside clicks, days left to right.
std::string dayColumns(const std::vector<Row>& rows) {
    constexpr int kWidth = 720, kHeight = 220, kTop = 24, kBottom = 40, kLeft = 8;
    std::int64_t most = 1;
    for (const Row& r : rows) most = std::max({most, r.impressions, r.clicks});
    // The width is shared equally among the days: 7 days get about 100.6 units each, 30 days about
    // 23.5. No days count as one, to avoid a division by zero.
    const double slot = double(kWidth - 2 * kLeft) / double(std::max<std::size_t>(rows.size(), 1));
    // Each bar takes at most 40% of its slot, so a pair leaves a gap before the next day. The cap
    // of 24 keeps a few days from turning into wide blocks: 7 days reach the cap, 30 days get bars
    // of about 9.4.
    const double bar = std::min(24.0, slot * 0.4);
    const double area = kHeight - kTop - kBottom;
    std::string svg = "<svg class=\"chart\" role=\"img\" aria-label=\"per day\" viewBox=\"0 0 " +
                      std::to_string(kWidth) + " " + std::to_string(kHeight) + "\" width=\"" +
                      std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\">" +
                      legend(0);
    double x = kLeft;
    for (const Row& r : rows) {
        // Heights are shares of the 156 units between legend and axis. SVG's y grows downwards, so
        // a bar's top is the base less its height: half the maximum is 78 high and starts at 180 -
        // 78 = 102.
        const double hi = area * double(r.impressions) / double(most);
        const double hc = area * double(r.clicks) / double(most);
        const double base = kHeight - kBottom;
        const double mid = x + slot / 2;
        svg += "<g class=\"row\"" + rowData(r) + ">";
        svg += "<rect class=\"impressions\" x=\"" + number(mid - bar - 1) + "\" y=\"" +
               number(base - hi) + "\" width=\"" + number(bar) + "\" height=\"" + number(hi) +
               "\" fill=\"" + kImpressionColour + "\"/>";
        svg += "<rect class=\"clicks\" x=\"" + number(mid + 1) + "\" y=\"" + number(base - hc) +
               "\" width=\"" + number(bar) + "\" height=\"" + number(hc) + "\" fill=\"" +
               kClickColour + "\"/>";
        // The axis drops the label's first five characters, so a label such as "2025-03-09" shows
        // as "03-09". A label shorter than five would make substr throw; the full one stays in
        // data-label.
        svg += "<text class=\"axis\" x=\"" + number(mid) + "\" y=\"" + number(base + 16) +
               "\" text-anchor=\"middle\">" + htmlEscaped(r.label.substr(5)) + "</text></g>";
        x += slot;
    }
    return svg + "</svg>";
}

// An empty `noteHead` leaves out the second column in the head and in every row alike, so the
// cells stay aligned; the rows' notes are then ignored.
std::string table(const std::string& what, const std::string& noteHead,
                  const std::vector<Row>& rows) {
    std::string html = "<table><thead><tr><th>" + htmlEscaped(what) + "</th>";
    if (!noteHead.empty()) html += "<th>" + htmlEscaped(noteHead) + "</th>";
    html +=
        "<th class=\"n\">impressions</th><th class=\"n\">clicks</th><th class=\"n\">CTR</th>"
        "</tr></thead><tbody>";
    for (const Row& r : rows) {
        html += "<tr><td>" + htmlEscaped(r.label.empty() ? "(none)" : r.label) + "</td>";
        if (!noteHead.empty()) html += "<td>" + htmlEscaped(r.note) + "</td>";
        html += "<td class=\"n\">" + std::to_string(r.impressions) + "</td><td class=\"n\">" +
                std::to_string(r.clicks) + "</td><td class=\"n\">" + rate(r.clicks, r.impressions) +
                "</td></tr>";
    }
    return html + "</tbody></table>";
}

// The same text answers a wrong name and a wrong password, so the page does not tell which of them
// failed. The form carries no session token, since there is no session yet to take one from.
std::string loginPage(bool refused) {
    std::string body =
        "<main class=\"login\"><h1>Ad server</h1><form method=\"post\" action=\"/admin/login\">"
        "<label for=\"username\">User</label>"
        "<input id=\"username\" name=\"username\" type=\"text\" autocomplete=\"username\" "
        "placeholder=\"maker\" autocapitalize=\"none\">"
        "<label for=\"password\">Password</label>"
        "<input id=\"password\" name=\"password\" type=\"password\" "
        "autocomplete=\"current-password\" required autofocus>"
        "<button type=\"submit\">Log in</button></form>";
    if (refused) body += "<p class=\"refused\" role=\"alert\">Wrong user or password.</p>";
    return adminPage("Ad server: log in", nullptr, "", body + "</main>");
}

// The value of cookie `name` in the request, or "".
std::string cookieValue(const Request& req, std::string_view name) {
    // Kept in a named string because the views below point into it; a view of a temporary would
    // dangle.
    const std::string header = req.header("Cookie");
    std::string_view rest = header;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        // The last pair has no semicolon after it, so the rest becomes empty and the loop ends.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        const auto eq = pair.find('=');
        // The whole name must match, case included, and the first match wins. The split is at the
        // first '=', so a value may itself contain more of them.
        if (eq != std::string_view::npos && pair.substr(0, eq) == name)
            return std::string(pair.substr(eq + 1));
    }
    return "";
}

// 303 makes the browser fetch the target with GET even after a POST, so a reload does not send the
// form again. Headers the caller has already set, such as a cookie, are left alone.
void redirect(Response& res, const std::string& to) {
    res.status = 303;
    res.setHeader("Location", to);
    res.setContent("", "text/plain; charset=utf-8");
}

void plainAnswer(Response& res, int status, std::string text) {
    res.status = status;
    res.setHeader("Cache-Control", "no-store");
    res.setContent(std::move(text), "text/plain; charset=utf-8");
}

// A database that does not answer is a passing state (503); anything else is ours (500).
void internalError(Response& res, const Database& db, const std::string& why) {
    // The reason goes to the log alone; the visitor gets a general sentence without database
    // details.
    Log::error("adserver: dashboard failed: " + why);
    if (db.unavailable()) {
        res.setHeader("Retry-After", "1");
        return plainAnswer(res, 503, "the database is not answering; try again\n");
    }
    plainAnswer(res, 500, "the server could not answer\n");
}

void dashboardOff(Response& res) {
    plainAnswer(res, 404, "the dashboard is off: no password hash is set and there are no users\n");
}

// The cookie's session token, when it has the form of one.
std::string sessionToken(const Request& req) {
    std::string token = cookieValue(req, kCookie);
    const bool hex = token.size() == 64 && std::all_of(token.begin(), token.end(), [](char c) {
                         return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                     });
    return hex ? token : std::string();
}

// Counts a large form while the connection holds it.
std::shared_ptr<const void> countedHold(const std::shared_ptr<std::atomic<std::size_t>>& count,
                                        std::size_t most) {
    // fetch_add returns the count before this caller. With a limit of 8, the eighth caller sees 7
    // and gets in; the ninth sees 8, takes its own count back and gets null.
    if (count->fetch_add(1) >= most) {
        --*count;
        return nullptr;
    }
    // The pointer owns nothing: its deleter just lowers the count when the last copy goes. It
    // points at the counter so that it is not null, which is how intake() tells a hold from a
    // refusal. The deleter's own copy of `count` keeps the counter alive even if the dashboard is
    // destroyed first.
    return std::shared_ptr<const void>(count.get(), [count](const void*) { --*count; });
}

// "scheme://host[:port]" of an address, or "" when it has none.
std::string originOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return "";
    // The search starts after "://", whose slashes would otherwise end the origin at once. When
    // nothing follows the host, `end` is npos and the whole text is kept.
    const auto end = url.find_first_of("/?#", scheme + 3);
    return std::string(url.substr(0, end));
}

// Schemes and host names ignore case. The sizes are compared first because strncasecmp gets one
// length for both, and the views need not end in a null byte.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// guard_ reads the limits from settings_, not from the parameter, which has been moved from by
// then. This works because settings_ is declared before guard_ in the class.
Dashboard::Dashboard(Database& db, DashboardSettings settings, WorkPool& work, WorkPool& hashing,
                     AdminPages* pages)
    : db_(db),
      settings_(std::move(settings)),
      work_(work),
      hashing_(hashing),
      pages_(pages),
      guard_(settings_.login),
      largeForms_(std::make_shared<std::atomic<std::size_t>>(0)) {
    // Made once: a decoy with the cost of the hashes --hash-password and --add-user write.
    auto decoy = AdminPassword::fromHash(hashPassword(newSessionToken()));
    // If no decoy could be made, decoy_ stays empty; checkLogin() allows for that and refuses an
    // unknown name without a hash.
    if (decoy.ok()) decoy_ = std::move(decoy.value());
}

bool Dashboard::owns(const std::string& path) const {
    return path == "/admin" || path == "/admin/" || path == "/admin/login" ||
           path == "/admin/logout" || (pages_ && pages_->owns(path));
}

std::optional<Intake> Dashboard::intake(const Request& head) {
    // The figures page takes no form, so it gets no intake, like paths that are not the
    // dashboard's.
    if (!owns(head.path) || head.path == "/admin" || head.path == "/admin/") return std::nullopt;
    Intake intake;
    intake.bodyLimit = kFormLimit;
    if (head.path == "/admin/login" || head.path == "/admin/logout") return intake;
    // pages_ cannot be null here: past the dashboard's own paths, owns() is true only when the
    // console claimed the path. The console can raise the limit but not lower it: a formLimit of
    // 1000 still gives 4096.
    intake.bodyLimit = std::max(pages_->formLimit(head.path), kFormLimit);
    if (intake.bodyLimit <= kFormLimit) return intake;
    // A large body is read into memory: only a few at once, and only with a session cookie.
    Response refusal;
    // Just the cookie's form is looked at, without the database, as the body has not been read
    // yet. formPost() looks the session up later.
    if (sessionToken(head).empty()) {
        plainAnswer(refusal, 403, "log in first\n");
        intake.refusal = std::move(refusal);
        return intake;
    }
    // The place is given back when the last copy of the hold goes, so whoever reads the body must
    // keep the intake's hold until the answer is done.
    intake.hold = countedHold(largeForms_, kLargeFormsAtOnce);
    if (!intake.hold) {
        refusal.setHeader("Retry-After", "1");
        plainAnswer(refusal, 503, "too many forms at once; try again\n");
        intake.refusal = std::move(refusal);
    }
    return intake;
}

// Origin decides when it is there; Referer, cut down to its origin, stands in when it is not. If
// neither gives one, the form is refused. Accepted are the configured origins, or the configured
// scheme with the Host the request came to.
bool Dashboard::fromOurPages(const Request& req) const {
    std::string origin = req.header("Origin");
    if (origin.empty()) origin = originOf(req.header("Referer"));
    if (origin.empty() || origin == "null") return false;
    for (const std::string& ours : settings_.origins)
        if (sameText(origin, ours)) return true;
    const std::string host = req.header("Host");
    return !host.empty() && sameText(origin, settings_.scheme + "://" + host);
}

// The value goes in unescaped; the callers pass a session token or nothing. Path is part of a
// cookie's identity, so login and logout must both build theirs here, or the logout would not
// replace the login's cookie.
std::string Dashboard::cookie(const std::string& value, long maxAgeSeconds) const {
    return std::string(kCookie) + "=" + value +
           "; Path=/admin; Max-Age=" + std::to_string(maxAgeSeconds) +
           "; HttpOnly; SameSite=Strict" + (settings_.secureCookie ? "; Secure" : "");
}

// A configured password settles it without touching the database. Otherwise one user is enough,
// and a database error is passed on as a failure rather than taken for "off".
engine::Result<bool> Dashboard::enabled() {
    if (settings_.password) return engine::Result<bool>::success(true);
    auto guard = db_.lock();
    auto users = userCount(db_);
    if (!users.ok()) return engine::Result<bool>::failure(users.error());
    return engine::Result<bool>::success(users.value() > 0);
}

// Three outcomes: a failure when the database could not answer, success with nothing when nobody
// is signed in, and success with the visitor. Callers must test them in that order, or an outage
// would look like a logout.
engine::Result<std::optional<Visitor>> Dashboard::signedIn(const Request& req) {
    using Found = engine::Result<std::optional<Visitor>>;
    const std::string token = sessionToken(req);
    if (token.empty()) return Found::success(std::nullopt);
    auto guard = db_.lock();
    // The database is asked by the token's digest, not the token itself. The form token is worked
    // out from the session token on every request, so it needs no storage of its own.
    auto user = sessionUser(db_, tokenDigest(token), nowMs(), settings_.password.has_value());
    guard.unlock();
    if (!user.ok()) return Found::failure(user.error());
    if (!user.value()) return Found::success(std::nullopt);
    return Found::success(Visitor{user.value()->name, user.value()->role, csrfToken(token)});
}

// Campaign pages are served from this same origin, scripts and all, so a script on one can
// reach /admin as the person reading it. Browsers say what asked for a request: the dashboard
// answers only their own navigations (a typed address, a link, a form), never a script's fetch.
bool Dashboard::askedByScript(const Request& req) {
    const std::string mode = req.header("Sec-Fetch-Mode");
    // A request without the header passes, because clients that do not send it could not use the
    // dashboard otherwise.
    if (mode.empty() || mode == "navigate") return false;
    Log::warning("adserver: refused a dashboard request a script made (" +
                 terminalSafe(req.path.substr(0, 100)) + ")");
    return true;
}

void Dashboard::get(const Request& req, Response& res) {
    if (askedByScript(req))
        return plainAnswer(res, 403, "the dashboard answers the browser's navigation only\n");
    auto on = enabled();
    if (!on.ok()) return internalError(res, db_, on.error());
    if (!on.value()) return dashboardOff(res);
    // Following a link to this address must not end a session; that takes a POST with the form
    // token.
    if (req.path == "/admin/logout") return redirect(res, "/admin/login");
    auto visitor = signedIn(req);
    if (!visitor.ok()) return internalError(res, db_, visitor.error());
    if (req.path == "/admin/login") {
        if (visitor.value()) return redirect(res, "/admin");
        return answerAdminPage(res, 200, loginPage(req.hasParam("refused")));
    }
    if (!visitor.value()) return redirect(res, "/admin/login");
    if (req.path == "/admin" || req.path == "/admin/") return figures(*visitor.value(), res);
    // What is left belongs to the console. This relies on the caller having asked owns() first,
    // since pages_ may be null for any other path.
    pages_->get(req, *visitor.value(), res);
}

void Dashboard::post(const Request& req, Reply reply) {
    // With a password set, enabled() cannot fail or say no, so the request goes on at once on the
    // calling thread; nothing in acceptPost() itself waits for the database.
    if (settings_.password) return acceptPost(req, std::move(reply));
    // Without the maker's hash, whether there is a dashboard at all is the database's to say.
    work_.post([this, &req, reply = std::move(reply)]() mutable {
        auto on = enabled();
        if (!on.ok() || !on.value()) {
            Response res;
            if (!on.ok())
                internalError(res, db_, on.error());
            else
                dashboardOff(res);
            return reply(std::move(res));
        }
        acceptPost(req, std::move(reply));
    });
}

void Dashboard::acceptPost(const Request& req, Reply reply) {
    Response res;
    if (askedByScript(req)) {
        plainAnswer(res, 403, "the dashboard answers the browser's navigation only\n");
        return reply(std::move(res));
    }
    if (!fromOurPages(req)) {
        Log::warning("adserver: refused a dashboard form from another site (Origin \"" +
                     terminalSafe(req.header("Origin").substr(0, 100)) + "\")");
        plainAnswer(res, 403, "forms are taken only from the dashboard's own pages\n");
        return reply(std::move(res));
    }
    // The login parts from the other forms here: it has no session or form token to check, and it
    // must pass the guard before it takes up a thread.
    if (req.path == "/admin/login") return login(req, std::move(reply));
    work_.post([this, &req, reply = std::move(reply)] {
        Response res;
        formPost(req, res);
        reply(std::move(res));
    });
}

// The order matters: the session gives the token the form is compared with, and the role is looked
// at only once the form is known to come from that session.
void Dashboard::formPost(const Request& req, Response& res) {
    auto on = enabled();
    if (!on.ok()) return internalError(res, db_, on.error());
    if (!on.value()) return dashboardOff(res);
    auto visitor = signedIn(req);
    if (!visitor.ok()) return internalError(res, db_, visitor.error());
    if (!visitor.value()) {
        // A form from a session that has ended: the login, then the page again.
        if (req.path == "/admin/logout") return redirect(res, "/admin/login");
        return plainAnswer(res, 403, "your session has ended: log in again\n");
    }
    auto form = Form::parse(req);
    if (!form.ok())
        return plainAnswer(res, 400, "the form could not be read: " + form.error() + "\n");
    if (!sameToken(form.value().value("csrf"), visitor.value()->csrf)) {
        Log::warning("adserver: refused a dashboard form without its session's token (" +
                     terminalSafe(req.path.substr(0, 100)) + ")");
        return plainAnswer(res, 403,
                           "the form does not carry this session's token: reload the page\n");
    }
    // Comes before the editor check, so that viewers can log out too.
    if (req.path == "/admin/logout") return logout(req, res);
    if (!visitor.value()->editor()) {
        Log::warning("adserver: refused a viewer's form (" + terminalSafe(visitor.value()->name) +
                     ", " + terminalSafe(req.path.substr(0, 100)) + ")");
        return plainAnswer(res, 403, "viewers change nothing\n");
    }
    pages_->post(req, form.value(), *visitor.value(), res);
}

void Dashboard::login(const Request& req, Reply reply) {
    Response res;
    // The address's own limit comes before admit(), so an address that has used up its tries takes
    // none of the places shared by all.
    if (auto wait = guard_.take(req.remoteAddress)) {
        Log::warning("adserver: dashboard login refused: too many tries from " + req.remoteAddress);
        res.setHeader("Retry-After", std::to_string(wait->count()));
        plainAnswer(res, 429, "too many tries; wait a minute\n");
        return reply(std::move(res));
    }
    if (!guard_.admit()) {
        Log::warning("adserver: dashboard login refused: too many logins at once");
        res.setHeader("Retry-After", "1");
        plainAnswer(res, 503, "too many logins at once; try again\n");
        return reply(std::move(res));
    }
    // Every admit() needs its done(), which runs once checkLogin() returns. A refused login's
    // delay runs on a timer after that, so waiting logins do not keep their place.
    hashing_.post([this, &req, reply = std::move(reply)]() mutable {
        checkLogin(req, std::move(reply));
        guard_.done();
    });
}

void Dashboard::checkLogin(const Request& req, Reply reply) {
    Response res;
    auto on = enabled();
    if (!on.ok() || !on.value()) {
        if (!on.ok())
            internalError(res, db_, on.error());
        else
            dashboardOff(res);
        return reply(std::move(res));
    }
    const auto form = Form::parse("application/x-www-form-urlencoded", req.body);
    // Spaces around the name are dropped: "  editor1 " becomes "editor1", and a name of spaces
    // alone becomes the built-in user. The password is taken exactly as sent. A form that cannot
    // be read gives an empty name and password and is then checked like any other try.
    std::string name = form.ok() ? form.value().value("username") : "";
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name.empty()) name = kBuiltInUser;
    const std::string password = form.ok() ? form.value().value("password") : "";

    // Stays empty when the built-in user has no hash, the name is not a valid one, no such user
    // exists or the stored hash cannot be read. All four end in the same refusal as a wrong
    // password.
    std::optional<AdminPassword> known;
    if (name == kBuiltInUser) {
        known = settings_.password;
    } else if (isUserName(name)) {
        auto guard = db_.lock();
        auto user = findUser(db_, name);
        // Let go before the hashing below, which is slow on purpose and would hold up everyone
        // else who needs the database.
        guard.unlock();
        if (!user.ok()) {
            internalError(res, db_, user.error());
            return reply(std::move(res));
        }
        if (user.value()) {
            auto hash = AdminPassword::fromHash(user.value()->hash);
            if (hash.ok()) known = std::move(hash.value());
        }
    }
    // An unknown name is hashed too, so the answer's time does not say which names exist.
    const AdminPassword* against = known ? &*known : decoy_ ? &*decoy_ : nullptr;
    // matches() stands before has_value() so that the hash is computed for unknown names as well.
    // The last test keeps a match with the decoy from ever counting as a login.
    const bool right = against && against->matches(password) && known.has_value();
    if (!right) {
        Log::warning("adserver: dashboard login refused");
        // Each guess costs the guesser this long, whatever the hash's own cost; a timer waits,
        // not a thread. The form comes back through a redirect, as after a login: reloading it
        // sends nothing again.
        Response refused;
        refused.setHeader("Cache-Control", "no-store");
        redirect(refused, "/admin/login?refused");
        return work_.after(settings_.failedLoginDelay,
                           [reply = std::move(reply), refused = std::move(refused)]() mutable {
                               reply(std::move(refused));
                           });
    }
    // Storing the session waits for the database, so it moves to work_ and frees the hashing
    // thread. The name is copied because the task outlives this call.
    work_.post([this, name, reply = std::move(reply)] { reply(startSession(name)); });
}

// The token itself goes into the cookie, and its digest into the database, where signedIn() looks
// it up.
Response Dashboard::startSession(const std::string& user) {
    Response res;
    const std::string token = newSessionToken();
    if (token.empty()) {
        internalError(res, db_, "no random bytes for a session");
        return res;
    }
    const std::int64_t now = nowMs();
    const auto length =
        std::chrono::duration_cast<std::chrono::milliseconds>(settings_.sessionLength);
    auto guard = db_.lock();
    // The stored end and the cookie's Max-Age come from the same setting, in milliseconds and in
    // seconds: 12 hours are 43,200,000 and 43,200. The cookie is set only after this succeeds, so
    // a browser does not get a token the database does not know.
    const Status stored = storeSession(db_, tokenDigest(token), user, now + length.count(), now);
    guard.unlock();
    if (!stored.ok()) {
        internalError(res, db_, stored.error());
        return res;
    }
    Log::info("adserver: dashboard login (" + terminalSafe(user) + ")");
    res.setHeader("Set-Cookie", cookie(token, long(settings_.sessionLength.count())));
    res.setHeader("Cache-Control", "no-store");
    redirect(res, "/admin");
    return res;
}

// formPost() calls this after checking the session and its form token. The session is dropped in
// the database first; if that fails, the cookie stays and the visitor can try again.
void Dashboard::logout(const Request& req, Response& res) {
    const std::string token = sessionToken(req);
    if (!token.empty()) {
        auto guard = db_.lock();
        const Status dropped = dropSession(db_, tokenDigest(token));
        guard.unlock();
        if (!dropped.ok()) return internalError(res, db_, dropped.error());
    }
    // An empty value with Max-Age=0 makes the browser delete the cookie.
    res.setHeader("Set-Cookie", cookie("", 0));
    redirect(res, "/admin/login");
}

void Dashboard::figures(const Visitor& visitor, Response& res) {
    // The three tallies are read under one lock, so no other holder of it can change the figures
    // between them. Errors are looked at after the lock is released.
    auto guard = db_.lock();
    auto campaigns = tallyByCampaign(db_);
    auto resources = tallyByResource(db_);
    auto days = tallyByDay(db_, settings_.zone);
    guard.unlock();
    if (!campaigns.ok()) return internalError(res, db_, campaigns.error());
    if (!resources.ok()) return internalError(res, db_, resources.error());
    if (!days.ok()) return internalError(res, db_, days.error());

    std::vector<Row> perCampaign, perPlacement, perDay;
    // The totals add up the campaigns alone; adding the days or placements as well would count the
    // same events again.
    Row total{"total", "", 0, 0};
    for (const auto& c : campaigns.value()) {
        perCampaign.push_back({c.campanya, c.nombre, c.impresiones, c.clicks});
        total.impressions += c.impresiones;
        total.clicks += c.clicks;
    }
    // The tally comes per resource, and byPlacement() turns it into the placements shown here.
    for (const auto& p : byPlacement(resources.value()))
        perPlacement.push_back({p.ubicacion, "", p.impresiones, p.clicks});
    for (const auto& d : days.value()) perDay.push_back({d.dia, "", d.impresiones, d.clicks});

    const std::string zone = settings_.zone.name();
    std::string body = "<main><p class=\"meta\">Figures at <time>" +
                       htmlEscaped(settings_.zone.dateTime(nowMs() / 1000)) + "</time> (" +
                       htmlEscaped(zone) + ")</p>";
    body += "<section id=\"totals\"><h2>All campaigns</h2><p class=\"totals\"><span>" +
            std::to_string(total.impressions) + " impressions</span><span>" +
            std::to_string(total.clicks) + " clicks</span><span>CTR " +
            rate(total.clicks, total.impressions) + "</span></p></section>";
    body += "<section id=\"per-day\"><h2>Per day (" + htmlEscaped(zone) + ")</h2>";
    // Without days a sentence replaces both chart and table. The campaigns below have no such
    // case: with no rows they show the legend and an empty table.
    body += perDay.empty() ? "<p>No impressions or clicks yet.</p>"
                           : dayColumns(perDay) + table("day", "", perDay);
    body += "</section><section id=\"per-campaign\"><h2>Per campaign</h2>" +
            horizontalBars("per campaign", perCampaign) + table("campaign", "name", perCampaign) +
            "</section>";
    body += "<section id=\"per-placement\"><h2>Per placement</h2>";
    body += perPlacement.empty() ? "<p>No impressions or clicks yet.</p>"
                                 : horizontalBars("per placement", perPlacement) +
                                       table("placement", "", perPlacement);
    body += "</section></main>";
    // Passing the visitor gives the page its section links and the logout form with this session's
    // token.
    answerAdminPage(res, 200, adminPage("Ad server", &visitor, "figures", body));
}

}  // namespace adserver
