/*
 * Serves the admin pages: a password login, a logout and one page of impression and click figures.
 * get() and post() are the entry points; both answer 404 when no password is configured. A login
 * stores the digest of a random token in the database and gives the token itself to the browser as
 * a cookie, and later requests are recognised by digesting that cookie again. The figures page
 * runs three tallies, turns them into rows and renders each set as an inline SVG chart and a
 * table. The database lock is held just around the database calls, not while HTML is built or a
 * refused login is delayed.
 */
#include "adserver/dashboard.hpp"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "adserver/database.hpp"
#include "adserver/event_log.hpp"
#include "adserver/query_values.hpp"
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
            // Quotes are escaped as well because the result also goes inside attribute values, as
            // in rowData() and the charts' aria-label.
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

// The click-through rate as text: 3 clicks on 40 impressions give "7.5 %". With no impressions
// there is nothing to divide by, so a dash is shown even if clicks were counted.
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

// Starts with a space because callers append it straight after an opening tag's class attribute.
// It carries the exact counts, which the bar sizes only show rounded to a tenth of a unit.
std::string rowData(const Row& r) {
    return " data-label=\"" + escaped(r.label) + "\" data-impressions=\"" +
           std::to_string(r.impressions) + "\" data-clicks=\"" + std::to_string(r.clicks) + "\"";
}

// Two bars a row, impressions over clicks, on one scale.
std::string horizontalBars(const std::string& title, const std::vector<Row>& rows) {
    // Labels take the first 230 units and the longest bar the next 400, which leaves 90 of the 720
    // for the count written after it.
    constexpr int kWidth = 720, kLabel = 230, kBars = 400, kRow = 34, kTop = 24;
    // Starting at 1 keeps the divisions below valid when there are no rows or all counts are zero.
    // Impressions and clicks share this maximum, so if the largest count is 200, a count of 50
    // gets a bar 100 units wide.
    std::int64_t most = 1;
    for (const Row& r : rows) most = std::max({most, r.impressions, r.clicks});
    // Grows with the rows: three of them need 24 + 3 * 34 + 8 = 134 units.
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
    // The width inside both margins, 704 units, is shared equally by the days. Eight days get 88
    // units each and bars at the 24-unit cap; 64 days get 11 each and bars of 4.4. The lower bound
    // of 1 avoids dividing by zero when there are no rows.
    const double slot = double(kWidth - 2 * kLeft) / double(std::max<std::size_t>(rows.size(), 1));
    const double bar = std::min(24.0, slot * 0.4);
    // The tallest column may use 220 - 24 - 40 = 156 units, between the legend above and the day
    // labels below.
    const double area = kHeight - kTop - kBottom;
    std::string svg = "<svg class=\"chart\" role=\"img\" aria-label=\"per day\" viewBox=\"0 0 " +
                      std::to_string(kWidth) + " " + std::to_string(kHeight) + "\" width=\"" +
                      std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\">" +
                      legend(0);
    double x = kLeft;
    for (const Row& r : rows) {
        const double hi = area * double(r.impressions) / double(most);
        const double hc = area * double(r.clicks) / double(most);
        // SVG's y axis points down, so a column standing on this line starts at the base minus its
        // height. The pair sits either side of `mid` with a gap of two units.
        const double base = kHeight - kBottom;
        const double mid = x + slot / 2;
        svg += "<g class=\"row\"" + rowData(r) + ">";
        svg += "<rect class=\"impressions\" x=\"" + number(mid - bar - 1) + "\" y=\"" +
               number(base - hi) + "\" width=\"" + number(bar) + "\" height=\"" + number(hi) +
               "\" fill=\"" + kImpressionColour + "\"/>";
        svg += "<rect class=\"clicks\" x=\"" + number(mid + 1) + "\" y=\"" + number(base - hc) +
               "\" width=\"" + number(bar) + "\" height=\"" + number(hc) + "\" fill=\"" +
               kClickColour + "\"/>";
        // Drops the first five characters, so a label shaped YYYY-MM-DD shows as MM-DD. A label
        // shorter than five characters would make substr() throw std::out_of_range.
        svg += "<text class=\"axis\" x=\"" + number(mid) + "\" y=\"" + number(base + 16) +
               "\" text-anchor=\"middle\">" + escaped(r.label.substr(5)) + "</text></g>";
        x += slot;
    }
    return svg + "</svg>";
}

// An empty `noteHead` leaves out the note column in the head and in every row alike, so the
// columns stay lined up.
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

// Only the title is escaped here. `body` goes in as markup, so callers must have escaped any text
// inside it. The empty data: icon keeps browsers from asking for a favicon, and answerPage()'s
// policy allows data: images for it.
std::string page(const std::string& title, const std::string& body) {
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           escaped(title) +
           "</title><link rel=\"icon\" href=\"data:,\">"
           "<link rel=\"stylesheet\" href=\"/admin/dashboard.css\"></head><body>" +
           body + "</body></html>\n";
}

// `refused` adds the error line; get() sets it from the query parameter that login() puts in its
// redirect after a wrong password.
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
std::string cookieValue(const httplib::Request& req, std::string_view name) {
    const std::string header = req.get_header_value("Cookie");
    // A view into `header`, which therefore has to stay alive for the whole loop.
    std::string_view rest = header;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        // Split at the first "=", so the value may itself contain more of them. Pairs without one
        // are skipped, and the first pair with the right name wins.
        const auto eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name)
            return std::string(pair.substr(eq + 1));
    }
    return "";
}

void redirect(httplib::Response& res, const std::string& to) {
    // 303 makes the browser fetch the target with GET, whatever method the request used, so the
    // form posts end on an ordinary page.
    res.status = 303;
    res.set_header("Location", to);
    res.set_content("", "text/plain; charset=utf-8");
}

// The reason goes to the log only; the client gets a fixed sentence, so database error text does
// not reach the browser.
void internalError(httplib::Response& res, const std::string& why) {
    Log::error("adserver: dashboard failed: " + why);
    res.status = 500;
    res.set_content("the server could not answer\n", "text/plain; charset=utf-8");
}

}  // namespace

Dashboard::Dashboard(Database& db, DashboardSettings settings)
    : db_(db), settings_(std::move(settings)) {}

// Exact matches, not a prefix test: other paths under /admin, such as the stylesheet the pages
// link to, are not claimed.
bool Dashboard::owns(const std::string& path) {
    return path == "/admin" || path == "/admin/" || takesForm(path);
}

bool Dashboard::takesForm(const std::string& path) {
    return path == "/admin/login" || path == "/admin/logout";
}

void Dashboard::answerPage(httplib::Response& res, int status, const std::string& html) {
    res.status = status;
    // Nothing may load except what is listed, so scripts do not run at all. Inline styles are
    // refused too, which is why the charts are coloured through fill attributes. Adding a script,
    // a style attribute or an outside image to a page means changing this policy as well.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'self'; img-src 'self' data:; "
                   "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Referrer-Policy", "no-referrer");
    // Keeps the figures out of caches, so that going back after a logout does not bring up a
    // stored copy.
    res.set_header("Cache-Control", "no-store");
    res.set_content(html, kHtmlType);
}

// Used both to set and to clear the cookie: logout() passes an empty value and an age of 0, which
// makes the browser drop it. A browser replaces a cookie only if name and path agree, so both uses
// must keep the same Path.
std::string Dashboard::cookie(const std::string& value, long maxAgeSeconds) const {
    return std::string(kCookie) + "=" + value +
           "; Path=/admin; Max-Age=" + std::to_string(maxAgeSeconds) +
           "; HttpOnly; SameSite=Strict" + (settings_.secureCookie ? "; Secure" : "");
}

// An error means that the database could not answer, which callers must keep apart from a plain
// false. The lock is released on return, so figures() can take it again within the same request.
engine::Result<bool> Dashboard::signedIn(const httplib::Request& req) {
    const std::string token = cookieValue(req, kCookie);
    // A cookie of any other length is turned away without touching the database.
    if (token.size() != 64) return engine::Result<bool>::success(false);
    auto guard = db_.lock();
    return sessionValid(db_, tokenDigest(token), nowMs());
}

void Dashboard::get(const httplib::Request& req, httplib::Response& res) {
    if (!settings_.password) {
        res.status = 404;
        res.set_content("the dashboard is off: no password hash is set\n",
                        "text/plain; charset=utf-8");
        return;
    }
    // Reaching the logout address with GET only redirects and leaves the session as it is; ending
    // it takes a POST.
    if (req.path == "/admin/logout") return redirect(res, "/admin/login");
    auto in = signedIn(req);
    if (!in.ok()) return internalError(res, in.error());
    if (req.path == "/admin/login") {
        // Someone already signed in is sent to the figures instead of being asked for the password
        // again.
        if (in.value()) return redirect(res, "/admin");
        return answerPage(res, 200, loginPage(req.has_param("refused")));
    }
    if (!in.value()) return redirect(res, "/admin/login");
    figures(res);
}

void Dashboard::post(const httplib::Request& req, httplib::Response& res) {
    if (!settings_.password) {
        res.status = 404;
        res.set_content("the dashboard is off: no password hash is set\n",
                        "text/plain; charset=utf-8");
        return;
    }
    if (req.path == "/admin/login") return login(req, res);
    // Any path other than the login one is taken as a logout, so this relies on being called only
    // for the paths takesForm() accepts.
    logout(req, res);
}

void Dashboard::login(const httplib::Request& req, httplib::Response& res) {
    // A urlencoded form body has the same shape as a query string, so with a "?" in front the
    // query parser can read it.
    const QueryParams form = parseQuery("?" + req.body);
    const auto it = form.find("password");
    // A form without a password field counts as a wrong password. The dereference relies on post()
    // having checked that a password is configured.
    const bool right = it != form.end() && settings_.password->matches(it->second);
    if (!right) {
        Log::warning("adserver: dashboard login refused");
        // Each guess costs the guesser this long, whatever the hash's own cost. The form comes
        // back through a redirect, as after a login: reloading it sends nothing again.
        std::this_thread::sleep_for(settings_.failedLoginDelay);
        res.set_header("Cache-Control", "no-store");
        return redirect(res, "/admin/login?refused");
    }
    // An empty token signals failure; going on would store a session under a value that anyone
    // could present.
    const std::string token = newSessionToken();
    if (token.empty()) return internalError(res, "no random bytes for a session");
    const std::int64_t now = nowMs();
    const auto length =
        std::chrono::duration_cast<std::chrono::milliseconds>(settings_.sessionLength);
    auto guard = db_.lock();
    // The expiry is in milliseconds, like nowMs(): a session of one hour ends at now + 3,600,000.
    // The cookie is set only once this has succeeded, so the browser never holds a token the
    // database failed to store.
    const Status stored = storeSession(db_, tokenDigest(token), now + length.count(), now);
    guard.unlock();
    if (!stored.ok()) return internalError(res, stored.error());
    Log::info("adserver: dashboard login");
    res.set_header("Set-Cookie", cookie(token, long(settings_.sessionLength.count())));
    res.set_header("Cache-Control", "no-store");
    redirect(res, "/admin");
}

void Dashboard::logout(const httplib::Request& req, httplib::Response& res) {
    const std::string token = cookieValue(req, kCookie);
    // No check that the session is still valid: an expired or unknown token takes the same path.
    // If the database fails, the 500 goes out without clearing the cookie, so the browser still
    // has the token and can try again.
    if (!token.empty()) {
        auto guard = db_.lock();
        const Status dropped = dropSession(db_, tokenDigest(token));
        guard.unlock();
        if (!dropped.ok()) return internalError(res, dropped.error());
    }
    res.set_header("Set-Cookie", cookie("", 0));
    redirect(res, "/admin/login");
}

void Dashboard::figures(httplib::Response& res) {
    // All three tallies run under one hold of the lock, so code that takes the same lock cannot
    // change the data between them. It is released before the results are checked and rendered.
    auto guard = db_.lock();
    auto campaigns = tallyByCampaign(db_);
    auto resources = tallyByResource(db_);
    auto days = tallyByDay(db_, settings_.zone);
    guard.unlock();
    if (!campaigns.ok()) return internalError(res, campaigns.error());
    if (!resources.ok()) return internalError(res, resources.error());
    if (!days.ok()) return internalError(res, days.error());

    std::vector<Row> perCampaign, perPlacement, perDay;
    // Summed from the per-campaign tally alone, so the totals agree with that table by
    // construction.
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
    // The chart and the table come from the same rows, and both give way to a sentence when there
    // are none.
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
