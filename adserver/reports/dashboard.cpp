#include "adserver/reports/dashboard.hpp"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "adserver/base/query_values.hpp"
#include "adserver/base/work_pool.hpp"
#include "adserver/reports/terminal_text.hpp"
#include "adserver/storage/database.hpp"
#include "adserver/storage/event_log.hpp"
#include "engine/core/log.hpp"

namespace adserver {

using engine::Log;

namespace {

constexpr const char* kCookie = "maze_admin";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
constexpr const char* kImpressionColour = "#3b6fb6";
constexpr const char* kClickColour = "#e08a2e";

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Names come from the catalogue's operator and ids from clients: all of it is text, never markup.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string rate(std::int64_t clicks, std::int64_t impressions) {
    if (impressions == 0) return "–";
    char out[32];
    std::snprintf(out, sizeof out, "%.1f %%", 100.0 * double(clicks) / double(impressions));
    return out;
}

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

std::string legend(int y) {
    return "<g class=\"legend\"><rect x=\"0\" y=\"" + std::to_string(y) +
           "\" width=\"12\" height=\"12\" fill=\"" + kImpressionColour + "\"/><text x=\"18\" y=\"" +
           std::to_string(y + 11) + "\">impressions</text><rect x=\"120\" y=\"" +
           std::to_string(y) + "\" width=\"12\" height=\"12\" fill=\"" + kClickColour +
           "\"/><text x=\"138\" y=\"" + std::to_string(y + 11) + "\">clicks</text></g>";
}

std::string rowData(const Row& r) {
    return " data-label=\"" + escaped(r.label) + "\" data-impressions=\"" +
           std::to_string(r.impressions) + "\" data-clicks=\"" + std::to_string(r.clicks) + "\"";
}

// Two bars a row, impressions over clicks, on one scale.
std::string horizontalBars(const std::string& title, const std::vector<Row>& rows) {
    constexpr int kWidth = 720, kLabel = 230, kBars = 400, kRow = 34, kTop = 24;
    std::int64_t most = 1;
    for (const Row& r : rows) most = std::max({most, r.impressions, r.clicks});
    const int height = kTop + kRow * int(rows.size()) + 8;
    std::string svg = "<svg class=\"chart\" role=\"img\" aria-label=\"" + escaped(title) +
                      "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(height) +
                      "\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
                      std::to_string(height) + "\">" + legend(0);
    int y = kTop;
    for (const Row& r : rows) {
        const double wi = double(kBars) * double(r.impressions) / double(most);
        const double wc = double(kBars) * double(r.clicks) / double(most);
        svg += "<g class=\"row\"" + rowData(r) + ">";
        svg += "<text x=\"0\" y=\"" + std::to_string(y + 20) + "\">" +
               escaped(r.label.empty() ? "(none)" : r.label) + "</text>";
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
    const double slot = double(kWidth - 2 * kLeft) / double(std::max<std::size_t>(rows.size(), 1));
    const double bar = std::min(24.0, slot * 0.4);
    const double area = kHeight - kTop - kBottom;
    std::string svg = "<svg class=\"chart\" role=\"img\" aria-label=\"per day\" viewBox=\"0 0 " +
                      std::to_string(kWidth) + " " + std::to_string(kHeight) + "\" width=\"" +
                      std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\">" +
                      legend(0);
    double x = kLeft;
    for (const Row& r : rows) {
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
        svg += "<text class=\"axis\" x=\"" + number(mid) + "\" y=\"" + number(base + 16) +
               "\" text-anchor=\"middle\">" + escaped(r.label.substr(5)) + "</text></g>";
        x += slot;
    }
    return svg + "</svg>";
}

std::string table(const std::string& what, const std::string& noteHead,
                  const std::vector<Row>& rows) {
    std::string html = "<table><thead><tr><th>" + escaped(what) + "</th>";
    if (!noteHead.empty()) html += "<th>" + escaped(noteHead) + "</th>";
    html +=
        "<th class=\"n\">impressions</th><th class=\"n\">clicks</th><th class=\"n\">CTR</th>"
        "</tr></thead><tbody>";
    for (const Row& r : rows) {
        html += "<tr><td>" + escaped(r.label.empty() ? "(none)" : r.label) + "</td>";
        if (!noteHead.empty()) html += "<td>" + escaped(r.note) + "</td>";
        html += "<td class=\"n\">" + std::to_string(r.impressions) + "</td><td class=\"n\">" +
                std::to_string(r.clicks) + "</td><td class=\"n\">" + rate(r.clicks, r.impressions) +
                "</td></tr>";
    }
    return html + "</tbody></table>";
}

std::string page(const std::string& title, const std::string& body) {
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           escaped(title) +
           "</title><link rel=\"icon\" href=\"data:,\">"
           "<link rel=\"stylesheet\" href=\"/admin/dashboard.css\"></head><body>" +
           body + "</body></html>\n";
}

std::string loginPage(bool refused) {
    std::string body =
        "<main class=\"login\"><h1>Ad server</h1><form method=\"post\" action=\"/admin/login\">"
        // There is one account; the name is there for password managers and screen readers.
        "<input name=\"username\" type=\"text\" value=\"maker\" autocomplete=\"username\" "
        "hidden>"
        "<label for=\"password\">Password</label>"
        "<input id=\"password\" name=\"password\" type=\"password\" "
        "autocomplete=\"current-password\" required autofocus>"
        "<button type=\"submit\">Log in</button></form>";
    if (refused) body += "<p class=\"refused\" role=\"alert\">Wrong password.</p>";
    return page("Ad server: log in", body + "</main>");
}

// The value of cookie `name` in the request, or "".
std::string cookieValue(const Request& req, std::string_view name) {
    const std::string header = req.header("Cookie");
    std::string_view rest = header;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        const auto eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name)
            return std::string(pair.substr(eq + 1));
    }
    return "";
}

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
    Log::error("adserver: dashboard failed: " + why);
    if (db.unavailable()) {
        res.setHeader("Retry-After", "1");
        return plainAnswer(res, 503, "the database is not answering; try again\n");
    }
    plainAnswer(res, 500, "the server could not answer\n");
}

void dashboardOff(Response& res) {
    plainAnswer(res, 404, "the dashboard is off: no password hash is set\n");
}

// "scheme://host[:port]" of an address, or "" when it has none.
std::string originOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return "";
    const auto end = url.find_first_of("/?#", scheme + 3);
    return std::string(url.substr(0, end));
}

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

Dashboard::Dashboard(Database& db, DashboardSettings settings, WorkPool& work, WorkPool& hashing)
    : db_(db),
      settings_(std::move(settings)),
      work_(work),
      hashing_(hashing),
      guard_(settings_.login) {}

bool Dashboard::owns(const std::string& path) {
    return path == "/admin" || path == "/admin/" || takesForm(path);
}

bool Dashboard::takesForm(const std::string& path) {
    return path == "/admin/login" || path == "/admin/logout";
}

void Dashboard::answerPage(Response& res, int status, const std::string& html) {
    res.status = status;
    res.setHeader("Content-Security-Policy",
                  "default-src 'none'; style-src 'self'; img-src 'self' data:; "
                  "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    res.setHeader("X-Frame-Options", "DENY");
    // Not no-referrer: under it a browser sends "Origin: null" with the page's own forms.
    res.setHeader("Referrer-Policy", "same-origin");
    res.setHeader("Cache-Control", "no-store");
    res.setContent(html, kHtmlType);
}

bool Dashboard::fromOurPages(const Request& req) const {
    std::string origin = req.header("Origin");
    if (origin.empty()) origin = originOf(req.header("Referer"));
    if (origin.empty() || origin == "null") return false;
    for (const std::string& ours : settings_.origins)
        if (sameText(origin, ours)) return true;
    const std::string host = req.header("Host");
    return !host.empty() && sameText(origin, settings_.scheme + "://" + host);
}

std::string Dashboard::cookie(const std::string& value, long maxAgeSeconds) const {
    return std::string(kCookie) + "=" + value +
           "; Path=/admin; Max-Age=" + std::to_string(maxAgeSeconds) +
           "; HttpOnly; SameSite=Strict" + (settings_.secureCookie ? "; Secure" : "");
}

engine::Result<bool> Dashboard::signedIn(const Request& req) {
    const std::string token = cookieValue(req, kCookie);
    if (token.size() != 64) return engine::Result<bool>::success(false);
    auto guard = db_.lock();
    return sessionValid(db_, tokenDigest(token), nowMs());
}

void Dashboard::get(const Request& req, Response& res) {
    if (!settings_.password) return dashboardOff(res);
    if (req.path == "/admin/logout") return redirect(res, "/admin/login");
    auto in = signedIn(req);
    if (!in.ok()) return internalError(res, db_, in.error());
    if (req.path == "/admin/login") {
        if (in.value()) return redirect(res, "/admin");
        return answerPage(res, 200, loginPage(req.hasParam("refused")));
    }
    if (!in.value()) return redirect(res, "/admin/login");
    figures(res);
}

void Dashboard::post(const Request& req, Reply reply) {
    Response res;
    if (!settings_.password) {
        dashboardOff(res);
        return reply(std::move(res));
    }
    if (!fromOurPages(req)) {
        Log::warning("adserver: refused a dashboard form from another site (Origin \"" +
                     terminalSafe(req.header("Origin").substr(0, 100)) + "\")");
        plainAnswer(res, 403, "forms are taken only from the dashboard's own pages\n");
        return reply(std::move(res));
    }
    if (req.path == "/admin/login") return login(req, std::move(reply));
    work_.post([this, &req, reply = std::move(reply)] {
        Response res;
        logout(req, res);
        reply(std::move(res));
    });
}

void Dashboard::login(const Request& req, Reply reply) {
    Response res;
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
    hashing_.post([this, &req, reply = std::move(reply)]() mutable {
        const QueryParams form = parseQuery("?" + req.body);
        const auto it = form.find("password");
        const bool right = it != form.end() && settings_.password->matches(it->second);
        guard_.done();
        if (!right) {
            Log::warning("adserver: dashboard login refused");
            // Each guess costs the guesser this long, whatever the hash's own cost; a timer
            // waits, not a thread. The form comes back through a redirect, as after a login:
            // reloading it sends nothing again.
            Response refused;
            refused.setHeader("Cache-Control", "no-store");
            redirect(refused, "/admin/login?refused");
            return work_.after(settings_.failedLoginDelay,
                               [reply = std::move(reply), refused = std::move(refused)]() mutable {
                                   reply(std::move(refused));
                               });
        }
        work_.post([this, reply = std::move(reply)] { reply(startSession()); });
    });
}

Response Dashboard::startSession() {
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
    const Status stored = storeSession(db_, tokenDigest(token), now + length.count(), now);
    guard.unlock();
    if (!stored.ok()) {
        internalError(res, db_, stored.error());
        return res;
    }
    Log::info("adserver: dashboard login");
    res.setHeader("Set-Cookie", cookie(token, long(settings_.sessionLength.count())));
    res.setHeader("Cache-Control", "no-store");
    redirect(res, "/admin");
    return res;
}

void Dashboard::logout(const Request& req, Response& res) {
    const std::string token = cookieValue(req, kCookie);
    if (!token.empty()) {
        auto guard = db_.lock();
        const Status dropped = dropSession(db_, tokenDigest(token));
        guard.unlock();
        if (!dropped.ok()) return internalError(res, db_, dropped.error());
    }
    res.setHeader("Set-Cookie", cookie("", 0));
    redirect(res, "/admin/login");
}

void Dashboard::figures(Response& res) {
    auto guard = db_.lock();
    auto campaigns = tallyByCampaign(db_);
    auto resources = tallyByResource(db_);
    auto days = tallyByDay(db_, settings_.zone);
    guard.unlock();
    if (!campaigns.ok()) return internalError(res, db_, campaigns.error());
    if (!resources.ok()) return internalError(res, db_, resources.error());
    if (!days.ok()) return internalError(res, db_, days.error());

    std::vector<Row> perCampaign, perPlacement, perDay;
    Row total{"total", "", 0, 0};
    for (const auto& c : campaigns.value()) {
        perCampaign.push_back({c.campanya, c.nombre, c.impresiones, c.clicks});
        total.impressions += c.impresiones;
        total.clicks += c.clicks;
    }
    for (const auto& p : byPlacement(resources.value()))
        perPlacement.push_back({p.ubicacion, "", p.impresiones, p.clicks});
    for (const auto& d : days.value()) perDay.push_back({d.dia, "", d.impresiones, d.clicks});

    const std::string zone = settings_.zone.name();
    std::string body =
        "<header><h1>Ad server</h1><p class=\"meta\">Figures at <time>" +
        escaped(settings_.zone.dateTime(nowMs() / 1000)) + "</time> (" + escaped(zone) +
        ")</p><form method=\"post\" action=\"/admin/logout\"><button type=\"submit\">Log out"
        "</button></form></header><main>";
    body += "<section id=\"totals\"><h2>All campaigns</h2><p class=\"totals\"><span>" +
            std::to_string(total.impressions) + " impressions</span><span>" +
            std::to_string(total.clicks) + " clicks</span><span>CTR " +
            rate(total.clicks, total.impressions) + "</span></p></section>";
    body += "<section id=\"per-day\"><h2>Per day (" + escaped(zone) + ")</h2>";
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
    answerPage(res, 200, page("Ad server", body));
}

}  // namespace adserver
