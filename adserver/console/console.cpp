/*
 * Routes the console's requests to their handlers, answers failures and draws the history table. A
 * path is split into segments by the same helper everywhere: owns decides whether it belongs to
 * the console, formLimit how large its form may be, and get and post which handler gets it. The
 * last two must only be given paths that owns accepted, because they use the first segment and the
 * numbers in it without checking again. Handlers share the database and the settings given at
 * construction.
 */
#include "adserver/console/console.hpp"

#include <chrono>
#include <map>

#include "adserver/console/console_html.hpp"
#include "adserver/reports/terminal_text.hpp"
#include "adserver/storage/database.hpp"
#include "engine/core/log.hpp"

namespace adserver {

using engine::Log;

namespace {

// A path of the console split at its slashes, after "/admin/".
std::vector<std::string_view> consoleSegments(std::string_view path) {
    // The parts are views into the caller's path and must not outlive it. A path outside the
    // console gives an empty list, and so does "/admin/" itself.
    std::vector<std::string_view> parts;
    if (!path.starts_with("/admin/")) return parts;
    path.remove_prefix(7);
    // "/admin/apps/7" gives "apps" and "7". One slash at the end adds no part, since nothing is
    // left after it, but a doubled slash inside the path leaves an empty part, which owns refuses.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return parts;
}

// Takes digits only, with no sign or space; leading zeros pass, so "007" is 7. At most 18 digits
// keep the value below 10^18, which fits std::int64_t, so the sum cannot overflow.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

void notFound(Response& res, const Visitor& visitor, std::string_view what) {
    answerAdminPage(res, 404,
                    adminPage("Ad server: not found", &visitor, "",
                              "<main class=\"console\">" +
                                  html::notice("refused", std::string(what)) + "</main>"));
}

}  // namespace

// Only a reference to the database is kept, so it has to outlive the console.
Console::Console(Database& db, Settings settings) : db_(db), settings_(std::move(settings)) {}

// Checks the shape of the path, not whether the app, campaign or change exists. The numbers tested
// here are what lets get and post dereference wholeNumber: "/admin/apps/12" is accepted and
// "/admin/apps/12x" is not. A campaign's id may be any text that is not empty.
bool Console::owns(std::string_view path) const {
    const auto parts = consoleSegments(path);
    if (parts.empty()) return false;
    for (std::string_view p : parts)
        if (p.empty()) return false;
    if (parts[0] == "apps")
        return parts.size() == 1 || (parts.size() == 2 && wholeNumber(parts[1]));
    if (parts[0] == "campaigns")
        return parts.size() <= 2 || (parts.size() == 3 && parts[2] == "creatives");
    if (parts[0] == "history")
        return parts.size() == 1 || (parts.size() == 2 && wholeNumber(parts[1])) ||
               (parts.size() == 3 && wholeNumber(parts[1]) && parts[2] == "revert");
    return false;
}

// Only a campaign's creatives address gets the upload limit; any other path, even one the console
// does not own, gets the smaller one.
std::size_t Console::formLimit(std::string_view path) const {
    const auto parts = consoleSegments(path);
    if (parts.size() == 3 && parts[0] == "campaigns" && parts[2] == "creatives")
        return kUploadLimit;
    return kFormLimit;
}

// Needs a path accepted by owns: with no segments, parts[0] would be out of range.
void Console::get(const Request& req, const Visitor& visitor, Response& res) {
    const auto parts = consoleSegments(req.path);
    if (parts[0] == "apps") {
        if (parts.size() == 1) return appList(visitor, res);
        return appPage(*wholeNumber(parts[1]), &req, visitor, res);
    }
    if (parts[0] == "campaigns") {
        if (parts.size() == 1) return campaignList(visitor, res);
        if (parts.size() == 2) return campaignPage(std::string(parts[1]), req, visitor, res);
        // Three segments are the creatives address, which takes uploads by POST and has no page of
        // its own.
        return notFound(res, visitor, "Files are uploaded from the campaign's page.");
    }
    // What is neither apps nor campaigns can only be the history, the last section that owns lets
    // through.
    if (parts.size() == 1) return historyPage(visitor, res);
    if (parts.size() == 2) return changePage(*wholeNumber(parts[1]), visitor, res);
    notFound(res, visitor, "A change is undone from the history's button.");
}

void Console::post(const Request& req, const Form& form, const Visitor& visitor, Response& res) {
    const auto parts = consoleSegments(req.path);
    // The handlers return their failures; what still throws (the JSON library, allocation) must
    // not reach the transport, and a transaction it left open rolls back as it unwinds.
    try {
        if (parts[0] == "apps" && parts.size() == 2)
            return appPost(*wholeNumber(parts[1]), form, visitor, res);
        if (parts[0] == "campaigns" && parts.size() == 1) return campaignCreate(form, visitor, res);
        if (parts[0] == "campaigns" && parts.size() == 2)
            return campaignPost(std::string(parts[1]), form, visitor, res);
        if (parts[0] == "campaigns" && parts.size() == 3)
            return creativesPost(std::string(parts[1]), form, visitor, res);
        if (parts[0] == "history" && parts.size() == 3)
            return revertPost(*wholeNumber(parts[1]), form, visitor, res);
    } catch (const std::exception& e) {
        // Starts the answer afresh, so that no header or content the handler had set before it
        // threw is mixed into the failure's answer.
        res = Response();
        return failed(res, e.what());
    }
    // Reached by owned paths without a form handler, such as "/admin/apps" or "/admin/history/5".
    notFound(res, visitor, "Nothing here takes a form.");
}

// The reason goes to the log only, passed through terminalSafe, and the visitor gets a fixed text.
// A database that is not answering gives 503 with a hint to retry after a second; anything else
// gives 500. no-store keeps caches from holding on to the failure.
void Console::failed(Response& res, const std::string& why) {
    Log::error("adserver: console failed: " + terminalSafe(why));
    res.setHeader("Cache-Control", "no-store");
    if (db_.unavailable()) {
        res.status = 503;
        res.setHeader("Retry-After", "1");
        res.setContent("the database is not answering; try again\n", "text/plain; charset=utf-8");
        return;
    }
    res.status = 500;
    res.setContent("the server could not answer\n", "text/plain; charset=utf-8");
}

// The day in the console's zone, which around midnight can be a different one from the day in UTC.
std::string Console::today() const {
    using namespace std::chrono;
    return settings_.zone.date(
        duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

std::string Console::historyTable(const std::vector<Change>& changes, const Visitor& visitor,
                                  bool withSubject) {
    if (changes.empty()) return "<p>No changes yet.</p>";
    // The revision each app and campaign has now: a revert is made against it.
    std::map<std::string, std::int64_t> revisions;
    // Keys look like "app/12" or "campaign/ID", the same form that a change's subject and subject
    // id give below. App ids are cast to text to match, as the history stores its subject ids as
    // text.
    for (const char* sql : {"SELECT 'app', CAST(id AS TEXT), revision FROM apps;",
                            "SELECT 'campaign', id, revision FROM campanyas;"}) {
        Statement st = db_.prepare(sql);
        while (st.step()) revisions[st.text(0) + "/" + st.text(1)] = st.integer(2);
    }
    std::string out = "<table class=\"history\"><thead><tr><th>#</th><th>when</th><th>who</th>";
    if (withSubject) out += "<th>what</th>";
    out += "<th>change</th><th>revision</th>";
    if (visitor.editor()) out += "<th></th>";
    out += "</tr></thead><tbody>";
    for (const Change& c : changes) {
        std::string subject;
        if (c.subject == "app")
            subject = "<a href=\"/admin/apps/" + html::pathPart(c.subjectId) + "\">app " +
                      htmlEscaped(c.subjectId) + "</a>";
        else if (c.subject == "campaign")
            subject = "<a href=\"/admin/campaigns/" + html::pathPart(c.subjectId) + "\">campaign " +
                      htmlEscaped(c.subjectId) + "</a>";
        else
            subject = "page " + htmlEscaped(c.subjectId);
        // A change that made its subject reads "new → 1", one that removed it "4 → removed".
        const std::string revision =
            (c.revisionBefore ? std::to_string(*c.revisionBefore) : "new") + " → " +
            (c.revisionAfter ? std::to_string(*c.revisionAfter) : "removed");
        // The entry's time is in milliseconds, while the zone works in seconds.
        out += "<tr data-change=\"" + std::to_string(c.id) + "\"><td><a href=\"/admin/history/" +
               std::to_string(c.id) + "\">" + std::to_string(c.id) + "</a></td><td>" +
               htmlEscaped(settings_.zone.dateTime(c.atMs / 1000)) + "</td><td class=\"who\">" +
               htmlEscaped(c.user) + "</td>";
        if (withSubject) out += "<td>" + subject + "</td>";
        // The revision cell stays empty for a creative but is still written, so that the row keeps
        // as many cells as the heading.
        out += "<td class=\"summary\">" + htmlEscaped(c.summary) +
               (c.reverts ? " (undoes #" + std::to_string(*c.reverts) + ")" : "") + "</td><td>" +
               (c.subject == "creative" ? "" : htmlEscaped(revision)) + "</td>";
        if (visitor.editor()) {
            const auto now = revisions.find(c.subject + "/" + c.subjectId);
            // Removed subjects and creatives are not in the map, so their form carries 0. For a
            // campaign that is the expected revision with which saveCampaign makes it anew.
            const std::int64_t current = now == revisions.end() ? 0 : now->second;
            // The form carries the revision the subject has now, not the one this change made, so
            // that an undo can be refused if the subject changes again after the table was drawn.
            out += "<td><form class=\"revert\" method=\"post\" action=\"/admin/history/" +
                   std::to_string(c.id) + "/revert\">" + html::hidden("csrf", visitor.csrf) +
                   html::hidden("revision", std::to_string(current)) +
                   html::button("action", "revert", "Undo") + "</form></td>";
        }
        out += "</tr>";
    }
    return out + "</tbody></table>";
}

}  // namespace adserver
