// The console's history: every change, one change with its states, and undoing one.

#include <chrono>

#include "adserver/console/console.hpp"
#include "adserver/console/console_html.hpp"
#include "adserver/console/creatives.hpp"
#include "adserver/console/form_values.hpp"
#include "adserver/reports/terminal_text.hpp"
#include "adserver/storage/transaction.hpp"
#include "engine/core/log.hpp"

namespace adserver {

using engine::Log;

namespace {

// How many changes are asked of the database, and the number the history page tells its reader.
constexpr std::size_t kHistoryPage = 200;

// A file's state without its bytes, for reading.
std::string creativeStateShown(const std::optional<std::string>& state) {
    // No state means that the file did not exist on that side of the change.
    if (!state) return "<p>(no file)</p>";
    // Parsing is told not to throw: a state that is no JSON comes back discarded and is shown as
    // it is stored. Of a readable one, "bytes" is dropped, being the whole file in base64, while
    // its name, size and checksum stay.
    auto j = nlohmann::ordered_json::parse(*state, nullptr, false);
    if (j.is_object()) j.erase("bytes");
    return html::prettyJson(j.is_discarded() ? *state : j.dump());
}

// The result is finished markup with the state already escaped, so changePage adds it to the page
// as it is.
std::string stateShown(const Change& c, const std::optional<std::string>& state) {
    if (c.subject == "creative") return creativeStateShown(state);
    if (!state) return "<p>(did not exist)</p>";
    return html::prettyJson(*state);
}

}  // namespace

// The table is made while the lock is still held; only the page around it is put together after
// the release.
void Console::historyPage(const Visitor& visitor, Response& res) {
    auto guard = db_.lock();
    auto changes = listChanges(db_, kHistoryPage);
    if (!changes.ok()) return failed(res, changes.error());
    const std::string table = historyTable(changes.value(), visitor, true);
    guard.unlock();
    answerAdminPage(res, 200,
                    adminPage("Ad server: history", &visitor, "history",
                              "<main class=\"console\"><h2>History</h2><p>The last " +
                                  std::to_string(kHistoryPage) +
                                  " changes, newest first. Undoing one puts what it changed back "
                                  "as it was before it, as a change of its own.</p>" +
                                  table + "</main>"));
}

// Shows one change with the states before and after it. An unknown id gets a 404 page of its own.
void Console::changePage(std::int64_t id, const Visitor& visitor, Response& res) {
    auto guard = db_.lock();
    auto found = findChange(db_, id);
    guard.unlock();
    if (!found.ok()) return failed(res, found.error());
    if (!found.value())
        return answerAdminPage(res, 404,
                               adminPage("Ad server: history", &visitor, "history",
                                         "<main class=\"console\">" +
                                             html::notice("refused", "There is no change " +
                                                                         std::to_string(id) + ".") +
                                             "</main>"));
    const Change& c = *found.value();
    // Changes are stamped in milliseconds and the zone is given whole seconds: 1700000000123
    // becomes 1700000000. The stored texts are escaped here one by one, because the body is passed
    // on as markup.
    std::string body = "<main class=\"console\"><h2>Change " + std::to_string(c.id) +
                       "</h2><dl class=\"settings\">"
                       "<dt>When</dt><dd>" +
                       htmlEscaped(settings_.zone.dateTime(c.atMs / 1000)) + " (" +
                       htmlEscaped(settings_.zone.name()) + ")</dd><dt>Who</dt><dd class=\"who\">" +
                       htmlEscaped(c.user) + "</dd><dt>What</dt><dd>" + htmlEscaped(c.subject) +
                       " " + htmlEscaped(c.subjectId) + "</dd><dt>Change</dt><dd>" +
                       htmlEscaped(c.summary) + "</dd></dl>";
    body += "<div class=\"states\"><section id=\"before\"><h3>Before</h3>" +
            stateShown(c, c.before) + "</section><section id=\"after\"><h3>After</h3>" +
            stateShown(c, c.after) + "</section></div></main>";
    answerAdminPage(
        res, 200,
        adminPage("Ad server: change " + std::to_string(c.id), &visitor, "history", body));
}

// Undoes one change by putting back its state before, provided that nothing newer stands on top of
// it. Apps and campaigns are guarded by the revision in the form, files by comparing what is on
// disk with the state the change left. The undoing is recorded as a change that names this id in
// `reverts`.
void Console::revertPost(std::int64_t id, const Form& form, const Visitor& visitor, Response& res) {
    auto guard = db_.lock();
    auto found = findChange(db_, id);
    guard.unlock();
    if (!found.ok()) return failed(res, found.error());
    // Answers with the history and a notice above it. It takes the lock itself, so callers must
    // have released theirs. When the changes cannot be listed, the notice is still shown, without
    // a table.
    auto answerHistory = [&](int status, const std::string& notice) {
        guard = db_.lock();
        auto changes = listChanges(db_, kHistoryPage);
        const std::string table =
            changes.ok() ? historyTable(changes.value(), visitor, true) : std::string();
        guard.unlock();
        answerAdminPage(
            res, status,
            adminPage("Ad server: history", &visitor, "history",
                      "<main class=\"console\"><h2>History</h2>" + notice + table + "</main>"));
    };
    if (!found.value())
        return answerHistory(
            404, html::notice("refused", "There is no change " + std::to_string(id) + "."));
    const Change& c = *found.value();
    FormValues values;
    // Read for files as well, though only apps and campaigns are compared by it.
    const std::int64_t revision =
        values.number("The form's revision", form.value("revision"), 0, INT64_MAX / 2);
    if (!values.ok())
        return answerHistory(422, html::notice("refused", "Not undone:", values.problems));
    auto redirectTo = [&res](const std::string& to) {
        res.status = 303;
        res.setHeader("Location", to);
        res.setHeader("Cache-Control", "no-store");
        res.setContent("", "text/plain; charset=utf-8");
    };
    // For a thing that moved on between the making of the page and this request, as found out when
    // saving or removing.
    auto conflict = [&](const std::string& what) {
        answerHistory(
            409, html::notice("conflict", what + " has changed since this page was made; nothing "
                                                 "was undone. Look at its newest changes first."));
    };
    // Undoing puts back the whole state before the change: over newer changes of the same thing
    // that would undo them too, so those are undone first, newest first.
    auto newerChanges = [&](const std::string& what) {
        guard = db_.lock();
        // Asks for the newest change of the same thing only, to name it in the notice. It can be
        // this very change, as when a file was altered on disk without a record; then the notice
        // names no other.
        auto newest = listChanges(db_, 1, c.subject, c.subjectId);
        guard.unlock();
        std::string by;
        if (newest.ok() && !newest.value().empty() && newest.value().front().id != c.id)
            by = " (the newest is #" + std::to_string(newest.value().front().id) + ", by " +
                 newest.value().front().user + ")";
        answerHistory(409, html::notice("conflict", what + " has been changed again since change " +
                                                        std::to_string(id) + by +
                                                        ": undoing it now would undo those "
                                                        "changes too, so nothing was undone. Undo "
                                                        "the newer changes first."));
    };
    // The form must carry the revision this change left behind. If the change left revision 5 and
    // the form says 7, two newer revisions would be lost, so it is refused. A change with no
    // revision after it, such as the removal recorded below, counts as 0.
    if (c.subject != "creative" && revision != c.revisionAfter.value_or(0))
        return newerChanges((c.subject == "app" ? "App " : "Campaign ") + c.subjectId);

    if (c.subject == "app") {
        // An app's first change has no state before it, and unlike a campaign the app is not
        // removed for that.
        if (!c.before) return answerHistory(422, html::notice("refused", "Nothing to go back to."));
        auto target = appFromJson(nlohmann::ordered_json::parse(*c.before, nullptr, false));
        if (!target.ok())
            return failed(res, "change " + std::to_string(id) + ": " + target.error());
        // Called with the lock free. The form's revision goes along so that a change made in the
        // meantime comes back as a Conflict, and the id so that the new change can point at the
        // one undone.
        Saved saved = saveApp(target.value(), revision, visitor, id);
        if (saved.outcome == Saved::Outcome::Saved)
            return redirectTo("/admin/apps/" + c.subjectId + "?reverted=" + std::to_string(id));
        if (saved.outcome == Saved::Outcome::Conflict) return conflict("App " + c.subjectId);
        // An old state is checked anew when it is saved, so one that was once accepted can be
        // refused now. The reasons are listed and the app stays as it is.
        if (saved.outcome == Saved::Outcome::Refused)
            return answerHistory(422, html::notice("refused",
                                                   "Not undone: the game would refuse the app "
                                                   "as it was before change " +
                                                       std::to_string(id) + ":",
                                                   saved.reasons));
        return failed(res, saved.reasons.empty() ? "undoing failed" : saved.reasons[0]);
    }

    if (c.subject == "campaign") {
        if (!c.before) {
            // Undoing the campaign's making removes it.
            guard = db_.lock();
            // The revision check, the removal and its history entry share one transaction with the
            // commit last, so the campaign does not go without a change that can bring it back.
            auto tx = Transaction::begin(db_);
            if (!tx.ok()) return failed(res, tx.error());
            auto current = loadCampaign(db_, c.subjectId);
            if (!current.ok()) return failed(res, current.error());
            // The earlier check compared the form with the change, not with the campaign as it
            // stands. Here it is loaded again under the lock: gone or at another revision, it is
            // left alone.
            if (!current.value() || current.value()->revision != revision) {
                tx.value().rollback();
                // The lock has to be free before conflict(), because answerHistory takes it again.
                guard.unlock();
                return conflict("Campaign " + c.subjectId);
            }
            if (Status s = removeCampaign(db_, c.subjectId); !s.ok()) return failed(res, s.error());
            Change removal;
            removal.atMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
            removal.user = visitor.name;
            removal.subject = "campaign";
            removal.subjectId = c.subjectId;
            // Only the side before is filled in. Undoing this removal later therefore expects
            // revision 0 and saves the campaign from `before`.
            removal.revisionBefore = revision;
            removal.before = campaignJson(*current.value()).dump();
            removal.summary = "removed \"" + current.value()->name + "\"";
            removal.reverts = id;
            auto recorded = recordChange(db_, removal);
            if (!recorded.ok()) return failed(res, recorded.error());
            if (Status s = tx.value().commit(); !s.ok()) return failed(res, s.error());
            guard.unlock();
            Log::info("adserver: console: " + terminalSafe(visitor.name) + " removed campaign " +
                      terminalSafe(c.subjectId) + " (undoing change " + std::to_string(id) + ")");
            // The hook is optional, and it is called after the commit and with the lock released.
            if (settings_.changed) settings_.changed();
            return redirectTo("/admin/campaigns");
        }
        auto target = campaignFromJson(nlohmann::ordered_json::parse(*c.before, nullptr, false));
        if (!target.ok())
            return failed(res, "change " + std::to_string(id) + ": " + target.error());
        // saveCampaign wants a request made from the restored campaign. The lock is held while
        // viewRequest makes it and released before saving.
        guard = db_.lock();
        auto asked = viewRequest(target.value(), "", "", "");
        guard.unlock();
        if (!asked.ok()) return failed(res, asked.error());
        Saved saved = saveCampaign(target.value(), revision, visitor, id, asked.value());
        if (saved.outcome == Saved::Outcome::Saved)
            return redirectTo("/admin/campaigns/" + html::pathPart(c.subjectId) +
                              "?reverted=" + std::to_string(id));
        // The outcomes are answered as for an app: 409 when the campaign moved on, 422 with the
        // reasons when it is refused, and a plain failure otherwise.
        if (saved.outcome == Saved::Outcome::Conflict) return conflict("Campaign " + c.subjectId);
        if (saved.outcome == Saved::Outcome::Refused)
            return answerHistory(422, html::notice("refused",
                                                   "Not undone: the game would refuse the "
                                                   "campaign as it was before change " +
                                                       std::to_string(id) + ":",
                                                   saved.reasons));
        return failed(res, saved.reasons.empty() ? "undoing failed" : saved.reasons[0]);
    }

    // A page: its bytes as they were, or no file when it was new.
    const std::size_t slash = c.subjectId.rfind('/');
    // The last slash parts the two, since a file's name cannot hold one: "spring/index.html" gives
    // "spring" and "index.html". Without a slash the name is empty, and folder.read refuses it
    // below.
    const std::string campaignId = c.subjectId.substr(0, slash);
    const std::string name = slash == std::string::npos ? "" : c.subjectId.substr(slash + 1);
    guard = db_.lock();
    auto campaign = loadCampaign(db_, campaignId);
    guard.unlock();
    if (!campaign.ok()) return failed(res, campaign.error());
    // The folder's name is kept in the campaign, so without the campaign there is no place to put
    // the file.
    if (!campaign.value())
        return answerHistory(
            422, html::notice("refused",
                              "Campaign " + campaignId + " is gone: its page cannot come back."));
    // This is the folder the campaign has now, which need not be the one it had when the change
    // was made.
    const CreativeFolder folder(settings_.staticRoot, campaign.value()->folder);
    auto now = folder.read(name);
    if (!now.ok()) return answerHistory(422, html::notice("refused", "Not undone: " + now.error()));
    // The file must be just as the change left it: the same state text, or missing if the change
    // removed it. The texts can be compared because creativeState writes the same fields in the
    // same order for the same name and bytes.
    const bool asLeft =
        c.after ? now.value() && creativeState(name, *now.value()) == *c.after : !now.value();
    if (!asLeft) return newerChanges("Page " + folder.addressOf(name));
    std::optional<std::string> restored;
    // The bytes are decoded and checked against their checksum before the folder is touched, so a
    // damaged history does not overwrite a good file.
    if (c.before) {
        auto bytes = creativeStateBytes(*c.before);
        if (!bytes.ok()) return failed(res, bytes.error());
        restored = std::move(bytes.value());
    }
    // No restored bytes means the file was new with this change, so going back removes it. A file
    // already missing counts as removed.
    const Status put = restored ? folder.write(name, *restored) : folder.remove(name);
    if (!put.ok()) return answerHistory(422, html::notice("refused", "Not undone: " + put.error()));
    Change undo;
    undo.atMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
    undo.user = visitor.name;
    undo.subject = "creative";
    undo.subjectId = c.subjectId;
    // What stood there until now, so that the undoing can itself be undone.
    if (now.value()) undo.before = creativeState(name, *now.value());
    if (restored) undo.after = creativeState(name, *restored);
    undo.summary = (restored ? "put back " : "removed ") + folder.addressOf(name);
    undo.reverts = id;
    guard = db_.lock();
    auto recorded = recordChange(db_, undo);
    guard.unlock();
    if (!recorded.ok()) return failed(res, recorded.error());
    Log::info("adserver: console: " + terminalSafe(visitor.name) + " " +
              terminalSafe(undo.summary));
    redirectTo("/admin/campaigns/" + html::pathPart(campaignId) + "#pages");
}

}  // namespace adserver
